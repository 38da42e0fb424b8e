#pragma once

namespace veyra::win {

// Called by a process the user has just started (it holds the foreground right) before it asks
// the running instance to bring its window forward: without it Windows only flashes that
// window's taskbar button. Returns false when the system refused.
bool allowAnyProcessToComeForward();

} // namespace veyra::win
