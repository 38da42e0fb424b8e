#pragma once

namespace veyra::shots {

class Shooter;

// The tools tab and a timed exam from setup to history: the setup, the exam page unanswered,
// answered, flagged and in its last minutes, the sheet, the hand-in confirmation, a failed and a
// passed result, the review and the history with its chart.
void timedExamScreens(Shooter& shooter);

} // namespace veyra::shots
