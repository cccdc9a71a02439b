// Value labels of the settings dialog.
#include "SettingsLabels.h"

#include "Engine/TextUtils.h"

std::string AntialiasingLabel(int level) {
  switch (level) {
    case 1: return "2x";
    case 2: return "4x";
    case 3: return "8x";
    default: return "Off";
  }
}

std::string CameraSpeedLabel(int speed) {
  switch (speed) {
    case 0: return "0.5x";
    case 1: return "0.75x";
    case 3: return "1.5x";
    case 4: return "2x";
    default: return "1x";
  }
}

std::string VolumeLabel(int percentage) {
  return percentage <= 0 ? std::string("Off") : FormatString("%.01i%%", percentage);
}
