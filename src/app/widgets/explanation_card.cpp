/*
 * Paints a white rounded card and lays a centred heading, with a line on either side, above a
 * block of wrapping text. The text widget holds the explanation itself, so setExplanation() and
 * explanation() go straight to it.
 */
#include "widgets/explanation_card.h"

#include "theme.h"
#include "widgets/wrapped_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

namespace {

QWidget* rule() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A plain child QWidget does not fill itself with its palette's Window colour unless asked to;
    // without this the rule would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::lightGrey));
    line->setPalette(palette);
    return line;
}

} // namespace

ExplanationCard::ExplanationCard(QWidget* parent)
    : QWidget(parent), _text(new WrappedText(QString(), theme::font(14), theme::black(0.87), 1.5)) {
    setObjectName(QStringLiteral("explanationCard"));
    _text->setObjectName(QStringLiteral("explanationText"));
    auto* heading = new QLabel(QStringLiteral("试题解析"));
    heading->setObjectName(QStringLiteral("explanationHeading"));
    heading->setFont(theme::font(14, QFont::Medium));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(theme::grey));
    heading->setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(12);
    // The two rules share the spare width equally, which centres the heading: a row of 300 px with
    // a heading of 60 leaves (300 - 60 - 24) / 2 = 108 for each.
    headingRow->addWidget(rule(), 1, Qt::AlignVCenter);
    headingRow->addWidget(heading);
    headingRow->addWidget(rule(), 1, Qt::AlignVCenter);
    column->addLayout(headingRow);
    column->addWidget(_text);
}

void ExplanationCard::setExplanation(const QString& text) {
    _text->setText(text);
}

QString ExplanationCard::explanation() const {
    return _text->text();
}

void ExplanationCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // The corners outside the shape stay unpainted, so the background behind the card shows there.
    painter.fillPath(shape, Qt::white);
}

} // namespace veyra
