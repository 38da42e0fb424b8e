/*
 * Lays the questions out as one long text document and paints it page by page into a PDF held in
 * memory. fillDocument() builds the paragraphs and notes which blocks each question takes; write()
 * turns these into page numbers to count the finished questions, and drawPageFrame() adds the
 * header and page number around each strip of text. The text maps are corrected once the painter
 * has ended, and the bytes then go through a QSaveFile. The target is replaced only by its
 * commit(), so a cancel or an exception before that leaves it untouched.
 */
#include "export/question_pdf_writer.h"

#include "export/pdf_unicode_map.h"
#include "services/export_error.h"
#include "theme.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace veyra {

namespace {

constexpr int resolution = 300;
constexpr double sideMarginMm = 18;
// The header's band above the questions and the page number's band below them.
constexpr double headerBandMm = 22;
constexpr double footerBandMm = 18;
// How often laying out the questions asks whether to go on.
constexpr int questionsPerCheck = 50;

double pixels(double millimetres) {
    // Device pixels at the writer's resolution: the side margin of 18 mm is 18 * 300 / 25.4, about
    // 213.
    return millimetres * resolution / 25.4;
}

// A space above or below a paragraph: the layout takes these as pixels at 96 dpi and scales
// them to the device itself (an indent it takes in device pixels).
double documentLength(double millimetres) {
    // For example, the 4.5 mm above a question become 17 here, where pixels() would give 53.
    return millimetres * 96 / 25.4;
}

QFont pdfFont(double points, QFont::Weight weight = QFont::Normal) {
    QFont font(theme::uiFontFamily());
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// A text's line breaks as breaks inside its paragraph, so that it keeps the paragraph's
// format.
QString inParagraph(QString text) {
    // The pair goes first; otherwise the next step would turn each CR LF into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QTextCharFormat charFormat(double points, QRgb colour, QFont::Weight weight = QFont::Normal) {
    QTextCharFormat format;
    format.setFont(pdfFont(points, weight));
    format.setForeground(QColor::fromRgba(colour));
    return format;
}

// A paragraph of `text` after `label` (set apart in bold when given).
void addParagraph(QTextCursor& cursor, const QTextBlockFormat& block, const QString& label,
                  const QTextCharFormat& labelFormat, const QString& text,
                  const QTextCharFormat& textFormat) {
    cursor.insertBlock(block, textFormat);
    if (!label.isEmpty()) {
        cursor.insertText(label, labelFormat);
    }
    cursor.insertText(inParagraph(text), textFormat);
}

// Block numbers in the document, both ends included; they are equal for a question of one
// paragraph.
struct QuestionBlocks {
    int first = 0;
    int last = 0;
};

// Fills `document` with the questions and gives the block numbers each occupies; false when
// `progress` asked to stop.
bool fillDocument(QTextDocument& document, const QList<ExportQuestion>& questions,
                  const ExportProgress& progress, QList<QuestionBlocks>& blocks) {
    constexpr QRgb text = 0xDE000000;
    constexpr QRgb secondary = 0x8A000000;
    constexpr QRgb answer = 0xFF2E7D32;
    constexpr QRgb noteLabel = 0xFFE65100;
    const QTextCharFormat stemFormat = charFormat(10.5, text);
    const QTextCharFormat headingFormat = charFormat(10.5, text, QFont::DemiBold);
    const QTextCharFormat markFormat = charFormat(9, theme::accent, QFont::Medium);
    const QTextCharFormat optionFormat = charFormat(10, text);
    const QTextCharFormat answerFormat = charFormat(10, answer, QFont::DemiBold);
    const QTextCharFormat detailFormat = charFormat(9.5, secondary);
    const QTextCharFormat detailLabelFormat = charFormat(9.5, text, QFont::DemiBold);
    const QTextCharFormat noteLabelFormat = charFormat(9.5, noteLabel, QFont::DemiBold);

    QTextBlockFormat stemBlock;
    stemBlock.setTopMargin(documentLength(4.5));
    stemBlock.setBottomMargin(documentLength(1));
    stemBlock.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
    QTextBlockFormat optionBlock;
    // Left margins are device pixels, unlike the vertical margins around this line, hence the
    // other conversion.
    optionBlock.setLeftMargin(pixels(5));
    optionBlock.setBottomMargin(documentLength(0.4));
    optionBlock.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    QTextBlockFormat detailBlock = optionBlock;
    detailBlock.setTopMargin(documentLength(1));
    QTextBlockFormat noteBlock = detailBlock;
    noteBlock.setBackground(QColor(0xFF, 0xF8, 0xE1));

    QTextCursor cursor(&document);
    for (qsizetype index = 0; index < questions.size(); ++index) {
        // Nothing is on a page yet, so the count passed is 0 and the call serves only to ask for a
        // cancel. With 120 questions it is asked at 0, 50 and 100, the first time before any
        // layout.
        if (index % questionsPerCheck == 0 && !progress(0)) {
            return false;
        }
        const ExportQuestion& question = questions.at(index);
        // A new document already holds one empty block. The first question reuses it, as inserting
        // another would leave a blank paragraph at the top.
        if (index == 0) {
            cursor.setBlockFormat(stemBlock);
        } else {
            cursor.insertBlock(stemBlock);
        }
        QuestionBlocks occupied;
        occupied.first = cursor.blockNumber();
        cursor.insertText(QStringLiteral("%1. ").arg(question.number), headingFormat);
        cursor.insertText(
            QStringLiteral("［%1 · %2］ ").arg(question.typeLabel, question.subjectLabel),
            markFormat);
        cursor.insertText(inParagraph(question.stem), stemFormat);
        for (const QString& option : question.options) {
            addParagraph(cursor, optionBlock, {}, optionFormat, option, optionFormat);
        }
        addParagraph(cursor, detailBlock, QStringLiteral("正确答案："), answerFormat,
                     question.answerLetters, answerFormat);
        // Trimming decides only whether the paragraph appears; the text itself goes in with its
        // blanks.
        if (!question.explanation.trimmed().isEmpty()) {
            addParagraph(cursor, detailBlock, QStringLiteral("解析："), detailLabelFormat,
                         question.explanation, detailFormat);
        }
        if (!question.note.trimmed().isEmpty()) {
            addParagraph(cursor, noteBlock, QStringLiteral("我的笔记："), noteLabelFormat,
                         question.note, detailFormat);
        }
        occupied.last = cursor.blockNumber();
        blocks.append(occupied);
    }
    return true;
}

void drawPageFrame(QPainter& painter, const QRectF& page, const QString& title, QDate date,
                   int pageNumber, int pageCount) {
    const double left = pixels(sideMarginMm);
    const double right = page.width() - pixels(sideMarginMm);
    // The title's baseline lies 22 - 7 = 15 mm below the top edge and the rule 2.5 mm lower, so
    // both stay inside the 22 mm band. The page number's baseline is 18 - 8 = 10 mm above the
    // bottom edge.
    const double headerBaseline = pixels(headerBandMm - 7);
    painter.setPen(QColor::fromRgba(0xDE000000));
    painter.setFont(pdfFont(10, QFont::DemiBold));
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    // Measured for the painter's device, since widths taken at screen resolution would not fit the
    // 300 dpi page.
    const QFontMetricsF dateMetrics(pdfFont(9), painter.device());
    const double dateWidth = dateMetrics.horizontalAdvance(dateText);
    // A long title gives way to the date rather than running into it.
    const QFontMetricsF titleMetrics(painter.font(), painter.device());
    const QString shownTitle =
        titleMetrics.elidedText(title, Qt::ElideRight, right - left - dateWidth - pixels(6));
    painter.drawText(QPointF(left, headerBaseline), shownTitle);
    painter.setFont(pdfFont(9));
    painter.setPen(QColor::fromRgba(0x8A000000));
    painter.drawText(QPointF(right - dateWidth, headerBaseline), dateText);
    painter.setPen(QPen(QColor::fromRgba(0x1F000000), pixels(0.25)));
    const double rule = headerBaseline + pixels(2.5);
    painter.drawLine(QPointF(left, rule), QPointF(right, rule));

    const QString number = QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNumber).arg(pageCount);
    painter.setPen(QColor::fromRgba(0x8A000000));
    // The painter still has the 9 point font set for the date, so the width matches what is drawn.
    const QFontMetricsF numberMetrics(painter.font(), painter.device());
    painter.drawText(QPointF((page.width() - numberMetrics.horizontalAdvance(number)) / 2,
                             page.height() - pixels(footerBandMm - 8)),
                     number);
}

} // namespace

ExportOutcome QuestionPdfWriter::write(const QString& path, const QString& title, QDate date,
                                       const QList<ExportQuestion>& questions,
                                       const ExportProgress& progress) {
    // Opened before the layout, so a target that cannot be written fails before the long work
    // starts.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ExportError::of(file);
    }
    // Written in memory first: its text maps are mended before the file gets it.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Veyra"));
    // With no page margins the writer's size is the whole A4 sheet, and the bands are left free by
    // hand. The text gets 210 - 36 = 174 mm by 297 - 40 = 257 mm.
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const QSizeF body(page.width() - 2 * pixels(sideMarginMm),
                      page.height() - pixels(headerBandMm) - pixels(footerBandMm));

    QTextDocument document;
    // Set before any text goes in, so that fonts and lines are measured at the PDF's resolution.
    document.documentLayout()->setPaintDevice(&writer);
    document.setDocumentMargin(0);
    document.setDefaultFont(pdfFont(10.5));
    QTextOption wrapping = document.defaultTextOption();
    // Long runs without spaces (numbers, addresses) break anywhere rather than overflow.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrapping);
    // A page size with a height makes the layout break the text into pages as tall as the body;
    // the painting below relies on this.
    document.setPageSize(body);
    QList<QuestionBlocks> blocks;
    if (!fillDocument(document, questions, progress, blocks)) {
        file.cancelWriting();
        return ExportOutcome::cancelled;
    }
    // An empty list of questions still gives one page with its header and number.
    const int pageCount = std::max(1, document.pageCount());
    // The page each question ends on: it counts as written once that page is drawn.
    QList<int> lastPages;
    lastPages.reserve(blocks.size());
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (const QuestionBlocks& occupied : blocks) {
        const QRectF last = layout->blockBoundingRect(document.findBlockByNumber(occupied.last));
        // The pixel taken off keeps a block that ends exactly on a page's edge on that page: with
        // a body of 3000, a bottom of 3000 gives 2999 / 3000, so page 0 and not 1.
        lastPages.append(static_cast<int>((last.bottom() - 1) / body.height()));
    }

    QPainter painter;
    if (!painter.begin(&writer)) {
        throw ExportError::of(file);
    }
    qsizetype written = 0;
    for (int index = 0; index < pageCount; ++index) {
        // The writer starts with its first page open, so only later pages need a new one.
        if (index > 0) {
            writer.newPage();
        }
        drawPageFrame(painter, page, title, date, index + 1, pageCount);
        painter.save();
        // Shifts the long document up by the pages already drawn, so that this page's strip lands
        // just below the header band. The rectangle passed to drawContents() keeps the
        // neighbouring strips out.
        painter.translate(pixels(sideMarginMm), pixels(headerBandMm) - index * body.height());
        document.drawContents(&painter, QRectF(QPointF(0, index * body.height()), body));
        painter.restore();
        // If questions end on pages 0, 0 and 2, the count is 2 after the first and second pages
        // and 3 after the third.
        while (written < lastPages.size() && lastPages.at(written) <= index) {
            ++written;
        }
        // The last page reports every question, so the count reaches the total whatever rounding
        // did to the page numbers. A cancel seen even here still drops the file.
        if (!progress(static_cast<int>(index + 1 == pageCount ? lastPages.size() : written))) {
            painter.end();
            file.cancelWriting();
            return ExportOutcome::cancelled;
        }
    }
    // Ending the painter completes the PDF in the buffer, so the bytes are taken only after it.
    if (!painter.end()) {
        throw ExportError(QStringLiteral("无法生成 PDF"));
    }
    QByteArray bytes = pdf.buffer();
    PdfUnicodeMap::replaceCodePoints(bytes, PdfUnicodeMap::ideographsOfRadicals(pdfFont(10.5)));
    // A short write or a failed commit() both count as failure; until commit() succeeds the target
    // keeps its former content.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw ExportError::of(file);
    }
    return ExportOutcome::written;
}

} // namespace veyra
