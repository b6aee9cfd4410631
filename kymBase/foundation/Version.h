#pragma once
// The program's name and version, as the build states them: shown in the
// start banner, the about box and the bug report.
#include "foundation/BuildVersion.h"

namespace vgf {
inline constexpr const char* PRODUCT_NAME_TEXT = VGF_BUILD_PRODUCT_NAME;
inline constexpr const char* VERSION_TEXT = VGF_BUILD_VERSION;
}
