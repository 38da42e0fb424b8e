#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace veyra::art {

// A Windows icon file (.ico) holding each image as a 32-bit DIB with its alpha channel and the
// 1-bit AND mask that readers without alpha use, set where a pixel is more than half
// transparent. Images must be square and at most 256 px.
QByteArray icoFile(const QList<QImage>& images);

} // namespace veyra::art
