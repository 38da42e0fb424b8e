#pragma once

class QWidget;

namespace veyra {

// Draws every text of the application at `scale` times its designed size: the fonts fonts set
// on widgets are resized from their designed size (remembered on each widget the first time),
// the fonts the screens paint with follow theme::textScale(), and layouts reflow from the new
// sizes. At 1 every size is the designed one.
void applyTextScale(double scale);

} // namespace veyra
