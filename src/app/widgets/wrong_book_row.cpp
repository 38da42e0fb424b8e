/*
 * Shows one question as a rounded panel that paints its own text and holds a single button.
 * setData() stores the data, renews the accessible texts and, for a new stem, breaks it into at
 * most two lines, which paintEvent() draws from _stemLines. Those lines depend on the stem, the
 * width and the font, so whatever changes one of these has to renew them. heightForWidth() adds up
 * the same parts that paintEvent() stacks, and _layOut() sets the button at the bottom, where the
 * tag and the count line up with it.
 */
#include "widgets/wrong_book_row.h"

#include "theme.h"
#include "widgets/buttons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace veyra {

namespace {

constexpr int paddingX = 16;
constexpr int paddingTop = 14;
constexpr int paddingBottom = 8;
constexpr int gap = 6;
constexpr int stemSize = 15;
constexpr int detailSize = 13;
constexpr int tagSize = 12;
// How much of the stem the button's name carries: enough to tell the questions apart.
constexpr int namedStemLength = 20;

QFont detailFont() {
    return theme::font(detailSize);
}

QFont tagFont() {
    return theme::font(tagSize, QFont::Medium);
}

// The extra 12 and 4 leave 6 at each side and 2 above and below the centred label.
QSize tagSizeFor(const QString& label) {
    const QFontMetrics metrics(tagFont());
    return {metrics.horizontalAdvance(label) + 12, metrics.height() + 4};
}

// A stem of 21 characters becomes its first 20 and an ellipsis; one of 20 stays whole.
QString namedStem(const QString& stem) {
    return stem.size() > namedStemLength ? stem.left(namedStemLength) + QChar(0x2026) : stem;
}

} // namespace

WrongBookRow::WrongBookRow(const QString& actionText, const QString& actionName, QWidget* parent)
    : QWidget(parent), _actionText(actionText), _actionName(actionName),
      _action(new TextButton(actionText, theme::rgb(theme::accent), theme::font(14), this)) {
    // The widget's own font is the stem's: wrapping, height and painting all go through font() or
    // fontMetrics().
    setFont(theme::font(stemSize));
    _action->setPadding(QMargins(10, 6, 10, 6));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Has layouts ask heightForWidth(), since a narrower row may need a second stem line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(_action, &QAbstractButton::clicked, this, &WrongBookRow::actionClicked);
}

void WrongBookRow::setData(const WrongBookRowData& data) {
    if (data == _data) {
        return;
    }
    // Compared before the assignment, which would make both equal. The other fields cannot alter
    // the height, as the tag's height comes from its font alone, so a repaint is enough for them.
    const bool stemChanged = data.stem != _data.stem;
    _data = data;
    _describe();
    if (stemChanged) {
        _stemLines = _linesFor(width());
        updateGeometry();
    }
    update();
}

void WrongBookRow::setPosition(int position) {
    setObjectName(QStringLiteral("wrongBookRow_%1").arg(position));
    _action->setObjectName(_actionName + QString::number(position));
}

// Runs of white space and line breaks in the stem become single spaces. The button's name carries
// the shortened stem and its description the full one, so the button can be understood apart from
// its row.
void WrongBookRow::_describe() {
    const QString stem = _data.stem.simplified();
    setAccessibleName(stem);
    _action->setAccessibleName(_actionText + QStringLiteral("：") + namedStem(stem));
    QStringList details{_data.typeLabel, _data.dateText};
    if (!_data.countText.isEmpty()) {
        details.append(_data.countText);
    }
    setAccessibleDescription(details.join(QStringLiteral("，")));
    _action->setAccessibleDescription(stem + QStringLiteral("。") +
                                      details.join(QStringLiteral("，")));
}

QStringList WrongBookRow::_linesFor(int width) const {
    const QString stem = _data.stem.simplified();
    // A row 358 wide leaves 358 - 32 = 326 for the text; the floor of 1 covers a row narrower than
    // its padding.
    const int textWidth = std::max(1, width - 2 * paddingX);
    QTextLayout layout(stem, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        if (lines.size() == 1) {
            // The second line takes the rest of the stem, cut short where it does not fit.
            lines.append(
                fontMetrics().elidedText(stem.mid(line.textStart()), Qt::ElideRight, textWidth));
            break;
        }
        // Wrapping can leave the space between two words at the end of the line; trimming drops
        // it.
        lines.append(stem.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // The result has at least one entry, so a row without a stem keeps the height of one line.
    if (lines.isEmpty()) {
        lines.append(QString());
    }
    return lines;
}

int WrongBookRow::heightForWidth(int width) const {
    // Wraps for the width asked about instead of using _stemLines, which belong to the current
    // width.
    const int stemLines = static_cast<int>(_linesFor(width).size());
    // The button and the tag share the bottom line, so the taller one sets its height.
    const int bottom = std::max(_action->sizeHint().height(), tagSizeFor(_data.typeLabel).height());
    return paddingTop + stemLines * fontMetrics().lineSpacing() + gap +
           QFontMetrics(detailFont()).lineSpacing() + gap / 2 + bottom + paddingBottom;
}

QSize WrongBookRow::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 358;
    return {width, heightForWidth(width)};
}

// The width decides the line breaks, and the button hangs from the right and bottom edges, so both
// are redone here.
void WrongBookRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _stemLines = _linesFor(width());
    _layOut();
}

void WrongBookRow::changeEvent(QEvent* event) {
    // QWidget asks for a new height itself; the lines and the button's place are ours to
    // redo, even when that height ends up the same.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _stemLines = _linesFor(width());
        _layOut();
    }
}

void WrongBookRow::_layOut() {
    const QSize button = _action->sizeHint();
    // The 10 is the button's right padding from the constructor, which reaches into the row's
    // padding so that the button's text ends at paddingX from the edge. With a row 358 wide and a
    // button 60 wide, x is 358 - 16 + 10 - 60 = 292.
    _action->setGeometry(width() - paddingX + 10 - button.width(),
                         height() - paddingBottom - button.height(), button.width(),
                         button.height());
}

void WrongBookRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(panel, theme::rgb(theme::surface));

    const int textWidth = width() - 2 * paddingX;
    const QFontMetrics stemMetrics(font());
    int y = paddingTop;
    painter.setFont(font());
    painter.setPen(theme::black(0.87));
    for (const QString& line : std::as_const(_stemLines)) {
        painter.drawText(QRect(paddingX, y, textWidth, stemMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        // The step heightForWidth() counts for each stem line.
        y += stemMetrics.lineSpacing();
    }

    y += gap;
    const QFontMetrics detailMetrics(detailFont());
    painter.setFont(detailFont());
    painter.setPen(theme::rgb(theme::grey));
    painter.drawText(QRect(paddingX, y, textWidth, detailMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrics.elidedText(_data.dateText, Qt::ElideRight, textWidth));

    // The type as a tinted tag and the count after it, centred on the button's line.
    const QRect button = _action->geometry();
    const QSize tag = tagSizeFor(_data.typeLabel);
    // QRect::center() gives a whole pixel, and the 0.5 moves to the middle of it. For a button at
    // 100 that is 31 high the centre is 115, so a tag 20 high starts at 115 - 10 + 0.5 = 105.5 and
    // both are centred on 115.5.
    const QRectF tagBox(paddingX, button.center().y() - tag.height() / 2.0 + 0.5, tag.width(),
                        tag.height());
    QColor tint = theme::rgb(theme::accent);
    tint.setAlphaF(0.12f);
    QPainterPath tagShape;
    tagShape.addRoundedRect(tagBox, 4, 4);
    painter.fillPath(tagShape, tint);
    painter.setFont(tagFont());
    painter.setPen(theme::rgb(theme::accent).darker(125));
    painter.drawText(tagBox, Qt::AlignCenter, _data.typeLabel);

    if (!_data.countText.isEmpty()) {
        const int left = static_cast<int>(tagBox.right()) + 10;
        // The count gets what lies between the tag and the button, less 10 and 8 of spacing. A
        // wide tag can push this below zero, hence the clamp on the rectangle's width.
        const int available = button.left() - 8 - left;
        painter.setFont(detailFont());
        painter.setPen(theme::rgb(theme::grey));
        painter.drawText(QRect(left, button.top(), std::max(0, available), button.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(_data.countText, Qt::ElideRight, available));
    }
}

} // namespace veyra
