#pragma once

#include <QImage>

namespace veyra::art {

// The login page's illustration, 1024 × 512 on white: an answer card with check marks, an
// open book under a magnifier, and the scales of justice, in tints of the accent blue.
QImage loginHero();

} // namespace veyra::art
