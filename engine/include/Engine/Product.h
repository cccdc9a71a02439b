// The product's names, version and build stamp, as both programs report them.
#pragma once

namespace Product {

const char* GetAppName();        // "Quorvane 3D Screensaver"
const char* GetShortAppName();   // "Quorvane"
const char* GetVersionString();  // "1.0.0"
const char* GetBuildDate();      // "YYYY-MM-DD"
const char* GetBuildHash();      // the source revision the build was made from
const char* GetMakerKey();       // "Software\Kelvatry", machine-wide: logging, analytics, frame-rate values
const char* GetProductKey();     // "Software\Kelvatry\Quorvane 3D Screensaver", machine-wide: the settings

}  // namespace Product
