// The product's names, version and build stamp, taken from the generated build information.
#include "Engine/Product.h"

#include "Engine/BuildInfo.h"

namespace Product {

const char* GetAppName() { return QV_PRODUCT_NAME; }
const char* GetShortAppName() { return QV_SHORT_NAME; }
const char* GetVersionString() { return QV_VERSION_STRING; }
const char* GetBuildDate() { return QV_BUILD_DATE; }
const char* GetBuildHash() { return QV_BUILD_HASH; }
const char* GetMakerKey() { return "Software\\" QV_COMPANY_NAME; }
const char* GetProductKey() { return "Software\\" QV_COMPANY_NAME "\\" QV_PRODUCT_NAME; }

}  // namespace Product
