#include "host/win/foreground.h"
#include "win_test_harness.h"

// A process started by the user may pass its foreground right on; wine grants it like Windows.
WIN_TEST(aNewlyStartedProcessMayLetAnotherComeForward) {
    WIN_CHECK(veyra::win::allowAnyProcessToComeForward());
}
