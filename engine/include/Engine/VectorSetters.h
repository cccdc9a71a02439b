// Setters that store two or four floats, handed to the tuning tree as change handlers of the values
// that make up a vector (AddChangeHandler with std::bind(SetVector2, out, _1, _2)).
#pragma once

// Stores x and y in out[0] and out[1]; returns out.
float* SetVector2(float* out, float x, float y);

// Stores a, b, c and d in out[0] to out[3]; returns out.
float* SetVector4(float* out, float a, float b, float c, float d);
