/*
 * Shows the outcome of an answer on a rounded, tinted ground. setVerdict() chooses a pair of
 * colours, fills the icon and labels and asks for a repaint; paintEvent() then draws the ground
 * and outline from the stored pair. The pair is unset until the first call, so setVerdict()
 * belongs before the card is shown.
 */
#include "widgets/result_card.h"

#include "theme.h"
#include "widgets/icon_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr QRgb correctColor = 0xFF388E3C;
constexpr QRgb wrongColor = 0xFFD32F2F;
// Light washes of the two colours for the card's ground.
constexpr QRgb correctTint = 0xFFE8F5E9;
constexpr QRgb wrongTint = 0xFFFFEBEE;

QLabel* label(const char* name, const QFont& font) {
    auto* text = new QLabel;
    text->setObjectName(QString::fromLatin1(name));
    text->setFont(font);
    // Wrapping lets a long line grow downwards instead of forcing the card wider.
    text->setWordWrap(true);
    return text;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

ResultCard::ResultCard(QWidget* parent)
    : QWidget(parent), _icon(new GlyphView(Glyph::checkCircle, 22, theme::rgb(correctColor))),
      _verdict(label("verdictText", theme::font(16, QFont::DemiBold))),
      _selected(label("selectedAnswerText", theme::font(14))),
      _correct(label("correctAnswerText", theme::font(14))),
      _accuracy(label("accuracyText", theme::font(14))) {
    setObjectName(QStringLiteral("resultCard"));
    _correct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Set once, because setVerdict() recolours the other three labels and leaves this one grey.
    setTextColor(_accuracy, theme::rgb(0xFF424242));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(_icon);
    heading->addWidget(_verdict, 1);
    column->addLayout(heading);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    // Equal stretches give each answer half the row, and the right alignment of the second puts
    // them at opposite edges.
    answers->addWidget(_selected, 1);
    answers->addWidget(_correct, 1);
    column->addLayout(answers);
    column->addWidget(_accuracy);
}

void ResultCard::setVerdict(bool correct, const QString& selectedLetters,
                            const QString& correctLetters, const QString& accuracy) {
    _color = theme::rgb(correct ? correctColor : wrongColor);
    _tint = theme::rgb(correct ? correctTint : wrongTint);
    _icon->setGlyph(correct ? Glyph::checkCircle : Glyph::cancel);
    _icon->setColor(_color);
    _verdict->setText(correct ? QStringLiteral("正确") : QStringLiteral("错误"));
    _selected->setText(QStringLiteral("您选择：") + selectedLetters);
    _correct->setText(QStringLiteral("正确答案：") + correctLetters);
    _accuracy->setText(accuracy);
    for (QLabel* text : {_verdict, _selected, _correct}) {
        setTextColor(text, _color);
    }
    // The ground and outline are painted by the card itself, so new colours need a repaint of
    // their own.
    update();
}

void ResultCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide covers half a pixel on either side of its path. The inset keeps the line inside
    // the widget: at a width of 300 the path runs from 0.5 to 299.5 and the line fills 0 to 300.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, _tint);
    // The fainter edge is a copy, so verdictColor() still returns the opaque colour.
    QColor edge = _color;
    edge.setAlphaF(0.35f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

} // namespace veyra
