// Reading the scene preview's command line.
#include "PreviewOptions.h"

#include <cstdio>
#include <regex>

namespace {

// Accepts exactly three or four comma-separated numbers. The extra %c catches leftover text:
// "1,2,3x" converts four items where three are wanted and is refused, as is a trailing space. The
// numbers are copied to `values` only once the whole text has passed, so a failed read leaves the
// caller's defaults alone.
bool ReadFloats(const std::string& text, float* values, int count) {
  float v[4] = {};
  char tail = 0;
  int read = 0;
  if (count == 3) read = std::sscanf(text.c_str(), "%f,%f,%f%c", &v[0], &v[1], &v[2], &tail);
  if (count == 4) read = std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail);
  if (read != count) return false;
  for (int i = 0; i < count; ++i) values[i] = v[i];
  return true;
}

bool ReadColor(const std::string& text, PreviewColor* color) {
  float v[3];
  if (!ReadFloats(text, v, 3)) return false;
  *color = {v[0], v[1], v[2]};
  return true;
}

// The fog's mode is left as it was, so --fog stays exponential (1) and --underwater-fog squared
// exponential (2), as PreviewOptions sets them.
bool ReadFog(const std::string& text, PreviewFog* fog) {
  float v[4];
  if (!ReadFloats(text, v, 4)) return false;
  fog->color = {v[0], v[1], v[2]};
  fog->density = v[3];
  return true;
}

// Compiles the pattern only to see whether it throws. BuildLists compiles the same text again with
// the same grammar and no handler, so a bad pattern has to be stopped here.
bool IsPattern(const std::string& text) {
  try {
    std::regex check(text, std::regex::ECMAScript);
    return true;
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace

// The defaults quoted here are typed by hand and repeat the initialisers in PreviewOptions, so
// change both together.
const char* PreviewUsage() {
  return "usage: scene_preview [options] SCENE.SSS...\n"
         "  --out FILE.png            the picture (default preview.png; .bmp also works)\n"
         "  --size WxH                its size in pixels (default 640x360)\n"
         "  --camera NAME             the scene camera to look through (default Camera01)\n"
         "  --eye X,Y,Z --at X,Y,Z    look from a point at a point instead (the camera's lens kept)\n"
         "  --mount DIR               a folder the scenes' textures are found in (repeatable)\n"
         "  --sky NAME                the sky object, drawn first without depth or fog (default Skybox01)\n"
         "  --hide REGEX              objects not to draw\n"
         "  --frames N                frames of the fixed 30 Hz clock before the capture (default 1)\n"
         "  --fog R,G,B,DENSITY       exponential fog above water (default 1,0.96,0.62,0.00003)\n"
         "  --underwater-fog R,G,B,D  squared exponential fog of the under-water objects\n"
         "  --underwater REGEX        the under-water objects (default under_.*)\n"
         "  --ambient R,G,B           the ambient light (default 0.32,0.8,0.95)\n"
         "  --clear R,G,B             the background (default 0.1,0.32,0.45)\n"
         "  --clip-shift D            surface objects are cut below z = -D (default 10; negative: no cut)\n";
}

// Fills a local copy and hands it over only at the end, so on failure `options` is untouched and
// just `error` is set. A repeated option overrides the earlier one, except --mount, which
// accumulates.
bool ParsePreviewOptions(const std::vector<std::string>& args, PreviewOptions* options, std::string* error) {
  PreviewOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything without two leading dashes counts as a scene file, even "-x".
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      o.scenes.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = arg + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: "--out --size" names the picture
    // "--size".
    const std::string value = args[++i];
    bool ok = true;
    if (arg == "--out") {
      o.output = value;
    } else if (arg == "--size") {
      char tail = 0;
      // Two conversions mean nothing follows the height; "640x360p" gives three and fails.
      ok = std::sscanf(value.c_str(), "%dx%d%c", &o.width, &o.height, &tail) == 2 && o.width >= 16 &&
           o.height >= 16 && o.width <= 4096 && o.height <= 4096;
    } else if (arg == "--camera") {
      o.camera = value;
    } else if (arg == "--eye") {
      ok = ReadFloats(value, o.eye, 3);
      // Either --eye or --at alone switches to the free camera; the point not given stays at the
      // origin.
      o.freeCamera = true;
    } else if (arg == "--at") {
      ok = ReadFloats(value, o.target, 3);
      o.freeCamera = true;
    } else if (arg == "--mount") {
      o.mounts.push_back(value);
    } else if (arg == "--sky") {
      o.sky = value;
    } else if (arg == "--hide") {
      o.hide = value;
      ok = IsPattern(value);
    } else if (arg == "--underwater") {
      o.underwater = value;
      ok = IsPattern(value);
    } else if (arg == "--frames") {
      char tail = 0;
      ok = std::sscanf(value.c_str(), "%d%c", &o.frames, &tail) == 1 && o.frames >= 1 && o.frames <= 100000;
    } else if (arg == "--fog") {
      ok = ReadFog(value, &o.fog);
    } else if (arg == "--underwater-fog") {
      ok = ReadFog(value, &o.underwaterFog);
    } else if (arg == "--ambient") {
      ok = ReadColor(value, &o.ambient);
    } else if (arg == "--clear") {
      ok = ReadColor(value, &o.clear);
    } else if (arg == "--clip-shift") {
      char tail = 0;
      ok = std::sscanf(value.c_str(), "%f%c", &o.clipShift, &tail) == 1;
    } else {
      *error = "unknown option " + arg;
      return false;
    }
    // Shared check for the branches above.
    if (!ok) {
      *error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  if (o.scenes.empty()) {
    *error = "no scene file given";
    return false;
  }
  *options = o;
  return true;
}
