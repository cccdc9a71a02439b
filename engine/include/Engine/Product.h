// The product's names, version and build stamp, as both programs report them.
#pragma once

namespace Product {

const char* GetAppName();        // "Quorvane 3D Screensaver"
const char* GetShortAppName();   // "Quorvane"
const char* GetVersionString();  // "1.0.0"
const char* GetBuildDate();      // "YYYY-MM-DD"
const char* GetBuildHash();      // the source revision the build was made from

}  // namespace Product
