#pragma once

namespace veyra::shots {

class Shooter;

// The question search over the sample bank of three scopes: the page as it opens (the hint),
// hits for two words with a note among the texts searched, a row chosen from the keyboard, and
// a query without hits.
void searchScreens(Shooter& shooter);

} // namespace veyra::shots
