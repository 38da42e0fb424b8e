/*
 * Grants the foreground right to every process, so no process id is needed.
 */
#include "host/win/foreground.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

bool allowAnyProcessToComeForward() {
    return AllowSetForegroundWindow(ASFW_ANY) != FALSE;
}

} // namespace veyra::win
