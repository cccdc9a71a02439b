// The command line of the scene preview: which scene files to draw, from which camera, at what size,
// with which fog, light and sky set-up, and where the picture goes.
#pragma once

#include <string>
#include <vector>

struct PreviewColor {
  float r = 0, g = 0, b = 0;
};

struct PreviewFog {
  PreviewColor color;
  float density = 0;
  int mode = 1;  // Direct3D fog mode: 0 none, 1 exponential, 2 squared exponential
};

struct PreviewOptions {
  std::vector<std::string> scenes;   // scene files, loaded in this order
  std::vector<std::string> mounts;   // disk folders the scenes' textures are looked up in
  std::string output = "preview.png";
  std::string camera = "Camera01";
  std::string sky = "Skybox01";      // drawn first, without depth and fog; absent: no sky
  std::string hide;                  // objects whose whole name matches are not drawn
  std::string underwater = "under_.*";  // objects drawn first, with the under-water fog
  int width = 640, height = 360;
  int frames = 1;                    // frames of the fixed-step clock run before the capture
  PreviewFog fog{{1.0f, 0.96f, 0.62f}, 0.00003f, 1};
  PreviewFog underwaterFog{{0.0f, 0.46f, 0.56f}, 0.0039f, 2};
  PreviewColor ambient{0.32f, 0.8f, 0.95f};
  PreviewColor clear{0.1f, 0.32f, 0.45f};
  float clipShift = 10;
  bool freeCamera = false;           // look from `eye` at `target` instead of through a scene camera
  float eye[3] = {0, 0, 0}, target[3] = {0, 0, 0};              // surface objects are cut below z = -clipShift (negative: no cut)
};

// Reads the arguments after the program name; false with a message in `error` when they are wrong.
bool ParsePreviewOptions(const std::vector<std::string>& args, PreviewOptions* options, std::string* error);

// The usage text.
const char* PreviewUsage();
