/*
 * Paints a history record as three lines of text on one clickable button, with a real child button
 * for deleting on top. setData stores the record, renames the row and its delete button after the
 * record's id, and asks for a repaint; paintEvent then draws from the stored copy. The text area
 * and the delete button share the same width calculation, so a change to one has to be matched in
 * the other.
 */
#include "widgets/timed_exam_history_row.h"

#include "theme.h"
#include "widgets/buttons.h"

#include <QKeyEvent>
#include <QPainter>

namespace veyra {

namespace {

constexpr int padding = 16;
constexpr int deleteSize = 40;

} // namespace

TimedExamHistoryRow::TimedExamHistoryRow(QWidget* parent)
    : QAbstractButton(parent),
      _delete(new IconButton(Glyph::deleteOutline, QStringLiteral("删除记录"), this)) {
    makeTappable(*this);
    setFixedHeight(rowHeight);
    _delete->setButtonSize(deleteSize);
    _delete->setGlyphSize(20);
    _delete->setGlyphColor(theme::rgb(theme::grey));
    _delete->setToolTip(QStringLiteral("删除记录"));
    // The signal carries no id; a receiver can read it from the row's data().
    connect(_delete, &QAbstractButton::clicked, this, &TimedExamHistoryRow::deleteClicked);
}

QString TimedExamHistoryRow::verdictText() const {
    return _data.passed ? QStringLiteral("通过") : QStringLiteral("未通过");
}

void TimedExamHistoryRow::setData(const TimedExamHistoryRowData& data) {
    if (data == _data) {
        return;
    }
    // Stored before the accessible name is built, because verdictText() reads the stored record
    // and not the argument.
    _data = data;
    setObjectName(QStringLiteral("historyRow_") + data.id);
    _delete->setObjectName(QStringLiteral("deleteRecordButton_") + data.id);
    setAccessibleName(
        QStringList{data.dateText, data.scopeText, data.scoreText, verdictText(), data.timeText}
            .join(QLatin1Char(' ')));
    update();
}

void TimedExamHistoryRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // At a width of 358 the button starts at 358 - 40 - 4 = 314 and, in a row 88 high, at y = 24.
    _delete->setGeometry(width() - deleteSize - 4, (height() - deleteSize) / 2, deleteSize,
                         deleteSize);
}

void TimedExamHistoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTilePanel(painter, *this);
    // Text ends 4 pixels before the delete button. The three lines of 22 are centred as a block:
    // in a row 88 high they start at 11, 33 and 55.
    const int right = width() - deleteSize - 8;
    const int lineHeight = 22;
    const int top = (height() - 3 * lineHeight) / 2;

    // Date at the left and the verdict at the right of the first line.
    painter.setFont(theme::font(15, QFont::Medium));
    const QFontMetrics strong(painter.font());
    const QString verdict = verdictText();
    // The verdict is measured first and gets its full width; the date is elided into what remains.
    // With `right` at 310 and a verdict 30 wide, the date has 310 - 30 - 8 - 16 = 256 pixels.
    const int verdictWidth = strong.horizontalAdvance(verdict);
    painter.setPen(theme::rgb(_data.passed ? passedColor : failedColor));
    painter.drawText(QRect(right - verdictWidth, top, verdictWidth, lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, verdict);
    painter.setPen(theme::black(0.87));
    painter.drawText(
        QRect(padding, top, right - verdictWidth - 8 - padding, lineHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        strong.elidedText(_data.dateText, Qt::ElideRight, right - verdictWidth - 8 - padding));

    painter.setFont(theme::font(13));
    const QFontMetrics plain(painter.font());
    painter.setPen(theme::black(0.87));
    painter.drawText(QRect(padding, top + lineHeight, right - padding, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     plain.elidedText(_data.scopeText, Qt::ElideRight, right - padding));
    painter.setPen(theme::rgb(theme::grey));
    const QString figures = _data.scoreText + QStringLiteral("    ") + _data.timeText;
    painter.drawText(QRect(padding, top + 2 * lineHeight, right - padding, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     plain.elidedText(figures, Qt::ElideRight, right - padding));
}

void TimedExamHistoryRow::keyPressEvent(QKeyEvent* event) {
    // Keys that clickOnEnter leaves alone go to the base class, which handles pressing with Space.
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
