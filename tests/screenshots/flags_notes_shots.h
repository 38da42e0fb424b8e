#pragma once

namespace veyra::shots {

class Shooter;

// Flags and notes in a practice: the star off and on, the note card empty and filled, the note
// dialog, the answer sheet's flag marks, and the tools tab with the flagged questions' entry.
void flagsAndNotesScreens(Shooter& shooter);

} // namespace veyra::shots
