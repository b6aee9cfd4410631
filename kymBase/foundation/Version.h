#pragma once
// The program's version, shown in the start banner and the about box.
namespace vgf {
inline constexpr const char* VERSION_TEXT = "0.1.0";
}
