#pragma once

namespace veyra {

// The version the program reports (the executable's version record says 1.1.0.2).
inline constexpr char appVersionText[] = "1.1.0+2";

} // namespace veyra
