#pragma once

#include <QImage>

namespace veyra::art {

// The application icon at size × size pixels: a rounded square in the accent blue with a white
// open book, and from 32 px a check mark on its right page. Each size is drawn on its own grid
// so that the small ones stay crisp.
QImage appIcon(int size);

} // namespace veyra::art
