#pragma once

#include <QColor>

namespace veyra::art {

// The application's accent blue and the tints and shades the pictures are drawn with.
inline const QColor kAccent{0x4a, 0x9f, 0xe8};
inline const QColor kAccentLight{0x6c, 0xb4, 0xf0};
inline const QColor kAccentDark{0x2f, 0x7d, 0xc8};
inline const QColor kAccentDeep{0x23, 0x62, 0xa6};
inline const QColor kTint{0xe4, 0xf1, 0xfc};
inline const QColor kTintStrong{0xc9, 0xe2, 0xf8};
inline const QColor kTintSoft{0xf2, 0xf8, 0xfe};
inline const QColor kPaper{0xff, 0xff, 0xff};

} // namespace veyra::art
