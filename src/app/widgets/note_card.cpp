/*
 * Draws a pressable card whose height follows the wrapping of its note. setNote decides between a
 * written note and the invitation to write one, and changes text, colour and accessible wording
 * together. It then has the parent layout ask for the size again, which sizeHint and
 * heightForWidth answer from the card's own layout.
 */
#include "widgets/note_card.h"

#include "theme.h"
#include "widgets/icon_glyph.h"
#include "widgets/keyboard_focus.h"
#include "widgets/wrapped_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr qreal cornerRadius = 12;

} // namespace

NoteCard::NoteCard(QWidget* parent)
    : QAbstractButton(parent),
      _text(new WrappedText(QString(), theme::font(14), theme::black(0.87), 1.5)) {
    setObjectName(QStringLiteral("noteCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(heightForWidthPolicy());
    _text->setObjectName(QStringLiteral("noteText"));
    // Mouse events fall through the text to the card beneath, so a press on the words is a press
    // on the button.
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* heading = new QLabel(QStringLiteral("我的笔记"));
    heading->setObjectName(QStringLiteral("noteHeading"));
    heading->setFont(theme::font(14, QFont::Medium));
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(theme::grey));
    heading->setPalette(palette);
    auto* pencil = new GlyphView(Glyph::edit, 18, theme::rgb(theme::accent));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(heading);
    headingRow->addStretch(1);
    headingRow->addWidget(pencil);
    column->addLayout(headingRow);
    column->addWidget(_text);
    setNote(QString());
}

void NoteCard::setNote(const QString& text) {
    _note = text;
    const bool empty = text.isEmpty();
    _text->setText(shownText());
    _text->setColor(empty ? theme::rgb(theme::accent) : theme::black(0.87));
    setAccessibleName(empty ? QStringLiteral("添加笔记") : QStringLiteral("编辑笔记"));
    // The accessible name tells only the action, so the note itself goes into the description.
    setAccessibleDescription(text);
    setToolTip(empty ? QStringLiteral("添加笔记（Ctrl+E）") : QStringLiteral("编辑笔记（Ctrl+E）"));
    updateGeometry();
}

QString NoteCard::shownText() const {
    return _note.isEmpty() ? QStringLiteral("添加笔记") : _note;
}

QSize NoteCard::sizeHint() const {
    const int width = QAbstractButton::sizeHint().width();
    return {width, heightForWidth(width)};
}

int NoteCard::heightForWidth(int width) const {
    // With side margins of 16, a card 300 wide leaves 268 for the text to wrap in. The height
    // includes the margins of 14 and 16 and the gap of 8 below the heading.
    return layout()->totalHeightForWidth(width);
}

void NoteCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The focus pen is 2 wide and straddles the outline, so the inset of 1 keeps its outer half
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    painter.fillPath(shape, Qt::white);
    if (isDown()) {
        painter.fillPath(shape, theme::black(0.06));
    } else if (underMouse()) {
        painter.fillPath(shape, theme::black(0.03));
    }
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(theme::rgb(theme::accent), 2));
        painter.drawPath(shape);
    }
}

} // namespace veyra
