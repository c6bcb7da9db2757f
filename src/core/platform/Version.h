#pragma once

/// The version of the programs of this project: 417 and hy3tool say the
/// same, so that a report names the build of both.
namespace platform {

inline constexpr char kVersion[] = "4.0.0";

} // namespace platform
