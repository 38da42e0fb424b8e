#pragma once

namespace veyra::shots {

class Shooter;

// Today's review: the tools tab with its entry and count, the review practice, and the page
// that says the day's review is done and when the next one is.
void reviewScreens(Shooter& shooter);

} // namespace veyra::shots
