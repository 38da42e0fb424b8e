/*
 * Draws one search hit as a card and tells the view how high such a card is. paint() reads the hit
 * and the search words from the model's result directly, not through data(), then paints from back
 * to front: the card, its state wash and outline, the chip line and the stem. The stem goes to
 * paintStem(), which turns the hit ranges into text formats and lays the text out. rowHeight() and
 * paint() rest on the same spacing constants and font helpers, so a change to the vertical
 * arrangement has to be made in both.
 */
#include "widgets/search_hit_delegate.h"

#include "theme.h"
#include "utils/search_hit_ranges.h"
#include "widgets/action_button.h"
#include "widgets/keyboard_focus.h"
#include "widgets/search_hit_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace veyra {

namespace {

constexpr int sideMargin = 16;
constexpr int rowGap = 4; // above and below each card
constexpr int padX = 14;
constexpr int padY = 12;
constexpr int chipPadX = 6;
constexpr int chipPadY = 2;
constexpr int metaGap = 6;
constexpr int stemLines = 2;
constexpr qreal cornerRadius = 12;

QFont chipFont() {
    return theme::font(12, QFont::Medium);
}

QFont stemFont() {
    return theme::font(15);
}

// Used for the room kept in rowHeight() as well as for the chip drawn in paint(), so the two
// agree.
int chipHeight() {
    return QFontMetrics(chipFont()).height() + 2 * chipPadY;
}

// paintStem() places line n at n times this value, and rowHeight() keeps room for stemLines of
// them.
int stemLineHeight() {
    return QFontMetrics(stemFont()).lineSpacing();
}

// The hit ranges as bold accent formats, moved by -`shift` and cut to [0, `length`).
QList<QTextLayout::FormatRange> hitFormats(const QList<SearchHitRange>& ranges, qsizetype shift,
                                           qsizetype length) {
    QTextCharFormat hit;
    hit.setFontWeight(QFont::Bold);
    hit.setForeground(theme::rgb(theme::accent));
    QList<QTextLayout::FormatRange> formats;
    for (const SearchHitRange& range : ranges) {
        // With a shift of 30 and a length of 50, a range at 28 of length 5 gets start max(-2, 0) =
        // 0 and end min(3, 50) = 3: only its last three characters are highlighted.
        const qsizetype start = std::max<qsizetype>(range.start - shift, 0);
        const qsizetype end = std::min(range.start + range.length - shift, length);
        // A range wholly before the shift or past the length has nothing left after the cut and is
        // dropped.
        if (end > start) {
            formats.append({static_cast<int>(start), static_cast<int>(end - start), hit});
        }
    }
    return formats;
}

QTextOption wrapping(QTextOption::WrapMode mode) {
    QTextOption option;
    option.setWrapMode(mode);
    return option;
}

// Paints `text` into `area` in at most `maxLines` lines with the hits highlighted; the last
// line of a longer text is filled as far as it goes and ends in "…".
void paintStem(QPainter& painter, const QRectF& area, QString text,
               const QList<SearchHitRange>& ranges, int maxLines) {
    // Line breaks of the stem become spaces one for one, so the ranges still fit.
    for (QChar& unit : text) {
        if (unit == u'\n' || unit == u'\r' || unit == QChar::LineSeparator ||
            unit == QChar::ParagraphSeparator) {
            unit = u' ';
        }
    }
    const QFont font = stemFont();
    const qreal lineHeight = stemLineHeight();
    QTextLayout layout(text, font, painter.device());
    layout.setTextOption(wrapping(QTextOption::WrapAtWordBoundaryOrAnywhere));
    layout.setFormats(hitFormats(ranges, 0, text.size()));
    layout.beginLayout();
    int lines = 0;
    bool longer = false;
    qsizetype lastStart = 0;
    // One line more than maxLines is requested just to learn whether text is left over. With
    // maxLines 2, the third valid line sets `longer` and ends the loop, while lastStart still
    // marks the start of the second.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (lines == maxLines) {
            longer = true;
            break;
        }
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, lines * lineHeight));
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!longer) {
        layout.draw(&painter, area.topLeft());
        return;
    }
    // The last line is left out here because word wrapping may have ended it early; it is laid out
    // again below.
    for (int shown = 0; shown < maxLines - 1; ++shown) {
        layout.lineAt(shown).draw(&painter, area.topLeft());
    }
    const QString ellipsis = QStringLiteral("…");
    const qreal ellipsisWidth = QFontMetricsF(font, painter.device()).horizontalAdvance(ellipsis);
    const QString rest = text.sliced(lastStart);
    // Starts at the last line's first character and may break anywhere, so the text runs on up to
    // the ellipsis instead of stopping at a word boundary.
    QTextLayout last(rest, font, painter.device());
    last.setTextOption(wrapping(QTextOption::WrapAnywhere));
    // Positions in this layout count from lastStart, so the ranges move back by as much.
    last.setFormats(hitFormats(ranges, lastStart, rest.size()));
    last.beginLayout();
    QTextLine line = last.createLine();
    // The ellipsis gets its room first; the clamp covers an area narrower than the ellipsis
    // itself.
    line.setLineWidth(std::max<qreal>(area.width() - ellipsisWidth, 0));
    line.setPosition(QPointF(0, (maxLines - 1) * lineHeight));
    last.endLayout();
    line.draw(&painter, area.topLeft());
    painter.setFont(font);
    // Text drawn at a point sits on its baseline, hence the ascent. The natural width puts the
    // ellipsis right after the last character.
    painter.drawText(
        QPointF(area.left() + line.naturalTextWidth(), area.top() + line.y() + line.ascent()),
        ellipsis);
}

} // namespace

// Room for stemLines lines is kept even when a stem needs just one, which makes the height
// independent of the row.
int SearchHitDelegate::rowHeight() {
    return 2 * rowGap + 2 * padY + chipHeight() + metaGap + stemLines * stemLineHeight();
}

QSize SearchHitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The floor of 1 keeps the size from being empty while the option has no width.
    return {std::max(option.rect.width(), 1), rowHeight()};
}

void SearchHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = qobject_cast<const SearchHitListModel*>(index.model());
    // The cast gives null for an index of another model class, such as a proxy, and the row check
    // keeps at() within the result.
    if (!model || index.row() >= model->result().size()) {
        return;
    }
    const QuestionSearchResult& result = model->result();
    const Question& hit = result.at(index.row());
    // Paired with restore() at the end, so that this row's pen, font and render hint do not carry
    // over to the next; the early return comes before it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF panel = QRectF(option.rect).adjusted(sideMargin, rowGap, -sideMargin, -rowGap);
    paintEntryCard(*painter, panel);
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    // The wash is translucent and lies over the card but under the text. Selection takes
    // precedence over hover, so the two never add up.
    if (option.state & QStyle::State_Selected) {
        QColor wash = theme::rgb(theme::accent);
        wash.setAlphaF(0.08);
        painter->fillPath(shape, wash);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillPath(shape, theme::black(0.03));
    }
    if ((option.state & QStyle::State_HasFocus) && hasKeyboardFocus(option.widget)) {
        painter->setPen(QPen(theme::rgb(theme::accent), 2));
        painter->drawPath(shape);
    }

    // The subject as a chip, the type after it.
    const QRectF content = panel.adjusted(padX, padY, -padX, -padY);
    const QFont meta = chipFont();
    const QFontMetricsF metaMetrics(meta, painter->device());
    const QString subject = trainingSubjectLabel(hit.subject());
    // A label 40 wide gives a chip of 40 + 2 * 6 = 52, and the type starts 8 to the right of it.
    const QRectF chip(content.left(), content.top(),
                      metaMetrics.horizontalAdvance(subject) + 2 * chipPadX, chipHeight());
    QColor chipFill = theme::rgb(theme::accent);
    chipFill.setAlphaF(0.12);
    QPainterPath chipShape;
    chipShape.addRoundedRect(chip, 4, 4);
    painter->fillPath(chipShape, chipFill);
    painter->setFont(meta);
    painter->setPen(theme::rgb(theme::accent));
    painter->drawText(chip, Qt::AlignCenter, subject);
    painter->setPen(theme::rgb(theme::grey));
    painter->drawText(
        QRectF(chip.right() + 8, chip.top(), content.right() - chip.right() - 8, chip.height()),
        Qt::AlignLeft | Qt::AlignVCenter, questionTypeLabel(hit.type()));

    const QString stem = hit.stem();
    painter->setPen(theme::black(0.87));
    paintStem(*painter,
              QRectF(content.left(), chip.bottom() + metaGap, content.width(),
                     stemLines * stemLineHeight()),
              stem, searchHitRanges(stem, result.words), stemLines);
    painter->restore();
}

} // namespace veyra
