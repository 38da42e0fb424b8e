/*
 * Keeps the star's glyph, colour, accessible texts and tooltip in step with one flag; no click is
 * handled here, so the owner must call setFlagged.
 */
#include "widgets/flag_star_button.h"

#include "theme.h"

namespace veyra {

namespace {

constexpr QRgb flaggedAmber = 0xFFFFA000;

} // namespace

FlagStarButton::FlagStarButton(QWidget* parent)
    : IconButton(Glyph::starBorder, QStringLiteral("收藏本题"), parent) {
    setGlyphColor(theme::black(0.54));
    setToolTip(QStringLiteral("收藏本题（Ctrl+D）"));
}

void FlagStarButton::setFlagged(bool flagged) {
    _flagged = flagged;
    setGlyph(flagged ? Glyph::star : Glyph::starBorder);
    setGlyphColor(flagged ? theme::rgb(flaggedAmber) : theme::black(0.54));
    // The name tells what a press will do, the description which state holds now.
    setAccessibleName(flagged ? QStringLiteral("取消收藏") : QStringLiteral("收藏本题"));
    setAccessibleDescription(flagged ? QStringLiteral("已收藏") : QStringLiteral("未收藏"));
    setToolTip(flagged ? QStringLiteral("取消收藏（Ctrl+D）")
                       : QStringLiteral("收藏本题（Ctrl+D）"));
}

} // namespace veyra
