/*
 * Lays out the bar, paints its white ground and passes clicks on its two buttons on as signals.
 * Callers push the button's text and the counts in through setNext() and setCounts(); the bar
 * keeps no question state of its own. Its shadow is a separate widget in the bar's parent, since a
 * widget cannot paint outside its own rectangle, and is placed again on each move, resize and
 * show.
 */
#include "widgets/practice_bottom_bar.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/icon_glyph.h"
#include "widgets/keyboard_focus.h"
#include "widgets/soft_shadow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace veyra {

namespace {

constexpr QRgb nextGreen = 0xFF43A047;
constexpr QRgb countGreen = 0xFF4CAF50;
constexpr QRgb countRed = 0xFFF44336;
constexpr int shadowBlur = 6;

// The label has no parent yet; it gets one when the bar's row layout takes it.
QLabel* countLabel(const char* name, QRgb color) {
    auto* label = new QLabel(QStringLiteral("0"));
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(15, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(color));
    label->setPalette(palette);
    return label;
}

// "答题卡" under a grid sign; the whole of it takes the click.
class SheetButton : public QAbstractButton {
public:
    SheetButton() {
        setText(QStringLiteral("答题卡"));
        setAccessibleName(QStringLiteral("答题卡"));
        setFont(theme::font(11));
        makeTappable(*this);
        setFixedSize(56, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A press and keyboard focus share the same wash behind the sign and text.
        if (isDown() || hasKeyboardFocus(this)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::black(0.08));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QColor color = theme::rgb(0xFF616161);
        // The button is 52 high, so text up to 21 high fits below 31 and needs no lift. Text 24
        // high gives 31 + 24 - 52 = 3: the sign moves up to 2 and the text to 28. The lift ends at
        // 5, where the sign reaches the top edge.
        const int textHeight = std::max(16, fontMetrics().height());
        // Sign at 5 and text at 31; larger text moves both up as far as it needs.
        const int lift = std::min(5, std::max(0, 31 + textHeight - height()));
        paintGlyph(painter, QRectF((width() - 24) / 2.0, 5 - lift, 24, 24), Glyph::gridView, color);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRect(0, 31 - lift, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         text());
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Whatever clickOnEnter() does not take goes to the base class, which handles Space.
        if (!clickOnEnter(*this, event)) {
            QAbstractButton::keyPressEvent(event);
        }
    }
};

// The shadow the bar casts over the content above it.
class BarShadow : public QWidget {
public:
    explicit BarShadow(QWidget* parent) : QWidget(parent) {
        // The strip lies over the content above the bar, so the mouse has to reach what is under
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The shape that casts the shadow starts at this widget's bottom edge, so just the blur
        // above it shows. It sticks out by shadowBlur on both sides, from -6 to 406 at a width of
        // 400, which keeps the shadow from fading out towards the left and right ends.
        const QRectF bar(-shadowBlur, height(), width() + 2 * shadowBlur, 64);
        paintSoftShadow(painter, bar, 0, shadowBlur, theme::black(0.06), QPointF(0, -1));
    }
};

} // namespace

PracticeBottomBar::PracticeBottomBar(QWidget* parent)
    : QWidget(parent), _next(new FilledButton(QStringLiteral("下一题"), theme::rgb(nextGreen))),
      _correct(countLabel("correctCountText", countGreen)),
      _wrong(countLabel("wrongCountText", countRed)), _sheet(new SheetButton) {
    setObjectName(QStringLiteral("practiceBottomBar"));
    setFixedHeight(barHeight);
    _next->setObjectName(QStringLiteral("nextQuestionButton"));
    _next->setFixedHeight(44);
    _next->setCornerRadius(22);
    _next->setLabelFont(theme::font(16, QFont::Medium));
    _next->setToolTip(QStringLiteral("Enter 或空格：下一题 / 完成；← →：上一题 / 下一题"));
    _sheet->setObjectName(QStringLiteral("answerSheetButton"));
    _sheet->setToolTip(QStringLiteral("答题卡（按 0 打开）"));
    connect(_next, &QAbstractButton::clicked, this, &PracticeBottomBar::nextClicked);
    connect(_sheet, &QAbstractButton::clicked, this, &PracticeBottomBar::sheetClicked);

    auto* person = new GlyphView(Glyph::person, 24, theme::rgb(0xFF9E9E9E));
    auto* correctIcon = new GlyphView(Glyph::check, 20, theme::rgb(countGreen));
    auto* wrongIcon = new GlyphView(Glyph::close, 20, theme::rgb(countRed));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 10, 6);
    row->setSpacing(0);
    // As the one item with a stretch, the button takes the width the others leave.
    row->addWidget(_next, 1);
    row->addSpacing(14);
    row->addWidget(person);
    row->addSpacing(12);
    row->addWidget(correctIcon);
    row->addSpacing(2);
    row->addWidget(_correct);
    row->addSpacing(10);
    row->addWidget(wrongIcon);
    row->addSpacing(2);
    row->addWidget(_wrong);
    row->addSpacing(8);
    row->addWidget(_sheet);
}

void PracticeBottomBar::setNext(const QString& text, bool enabled) {
    _next->setText(text);
    // The name is set along with the text, so that a screen reader does not go on announcing an
    // earlier one.
    _next->setAccessibleName(text);
    _next->setEnabled(enabled);
}

void PracticeBottomBar::setCounts(int correct, int wrong) {
    _correct->setText(QString::number(correct));
    // A bare number says little when read aloud, so the name tells which count it is: 3 becomes
    // "正确 3 题".
    _correct->setAccessibleName(QStringLiteral("正确 %1 题").arg(correct));
    _wrong->setText(QString::number(wrong));
    _wrong->setAccessibleName(QStringLiteral("错误 %1 题").arg(wrong));
}

void PracticeBottomBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void PracticeBottomBar::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    _placeShadow();
}

void PracticeBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeShadow();
}

void PracticeBottomBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _placeShadow();
}

// Runs from the move, show and resize handlers, as each can change where the shadow belongs. The
// shadow is created on the first call that finds a parent, which then owns it. Its position is in
// the parent's coordinates, like the bar's own: a bar at y = 700 gets a strip from 694 to 700.
// Raising it each time puts it back above siblings added since.
void PracticeBottomBar::_placeShadow() {
    QWidget* host = parentWidget();
    if (!host) {
        return;
    }
    if (!_shadow) {
        _shadow = new BarShadow(host);
    }
    _shadow->setGeometry(x(), y() - shadowBlur, width(), shadowBlur);
    _shadow->show();
    _shadow->raise();
}

} // namespace veyra
