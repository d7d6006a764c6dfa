#pragma once
// Application identity, compiled in. The one place these values live.

namespace fenwa::app_info {

inline constexpr const char* kName = "Fenwa";
inline constexpr const char* kVersion = "0.0.61";
inline constexpr const char* kIdentifier = "com.quelmint.fenwa";
inline constexpr const char* kCompany = "quelmint";

}  // namespace fenwa::app_info
