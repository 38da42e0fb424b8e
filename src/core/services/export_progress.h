#pragma once

#include <functional>

namespace veyra {

// Told after each written question how many are written so far; it answers whether to go on.
// Writers may call it from the thread they run on, so it must be safe there.
using ExportProgress = std::function<bool(int written)>;

enum class ExportOutcome {
    // The whole file is in place.
    written,
    // Stopped on request; nothing was left behind at the target.
    cancelled,
};

} // namespace veyra
