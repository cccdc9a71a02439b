// The texts of the settings dialog's value labels, from the values in the settings tree. "Off" is the
// one that is translated.
#pragma once

#include <string>

std::string AntialiasingLabel(int level);     // 1 "2x", 2 "4x", 3 "8x", else "Off"
std::string CameraSpeedLabel(int speed);      // 0 "0.5x", 1 "0.75x", 3 "1.5x", 4 "2x", else "1x"
std::string VolumeLabel(int percentage);      // "Off" at 0 or below, else "50%"
