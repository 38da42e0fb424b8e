#pragma once

namespace veyra::shots {

class Shooter;

// The wrong-book page over the sample bank: the book with dated and counted rows, the bottom
// message with its undo after a removal, the removed questions with how they left, and an empty
// book.
void wrongBookScreens(Shooter& shooter);

} // namespace veyra::shots
