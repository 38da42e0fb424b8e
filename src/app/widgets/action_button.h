#pragma once

#include "widgets/icon_glyph.h"

#include <QAbstractButton>
#include <QColor>

namespace veyra {

// An entry of the exam tab: a white card 56 high on a slight shadow with the entry's icon in its
// colour, the label, and at the right an optional count ("80道") and a forward chevron. The whole
// card takes the click. The widget keeps a margin around the card for the shadow.
class ActionButton : public QAbstractButton {
    Q_OBJECT

public:
    // Room around the card for its shadow, on every side.
    static constexpr int shadowMargin = 4;
    static constexpr int cardHeight = 56;

    ActionButton(Glyph glyph, const QString& label, const QColor& color, QWidget* parent = nullptr);

    // The count at the right; an empty text shows none.
    void setCountText(const QString& count);
    QString countText() const { return _count; }
    Glyph glyph() const { return _glyph; }
    QColor color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Glyph _glyph;
    QColor _color;
    QString _count;
};

// The card of the exam tab's entries and menus, painted into `panel`: the slight shadow, then the
// white rounded panel.
void paintEntryCard(QPainter& painter, const QRectF& panel);

} // namespace veyra
