// Setters of two and four floats for the change handlers of vector-valued tuning entries.
#include "Engine/VectorSetters.h"

float* SetVector2(float* out, float x, float y) {
  out[0] = x;
  out[1] = y;
  return out;
}

float* SetVector4(float* out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
  return out;
}
