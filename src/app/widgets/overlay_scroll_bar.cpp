/*
 * Lays a thin second scroll bar over a scroll area, whose own bar is hidden but still does the
 * scrolling. Range and steps pass from the area's bar to the thin one, while the value passes both
 * ways. An event filter on the area puts the thin bar back in place after each resize.
 */
#include "widgets/overlay_scroll_bar.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace veyra {

namespace {

constexpr int barWidth = 6;
constexpr int edgeGap = 2;

// Keeps the bar on the right edge of its area.
class OverlayPlacer : public QObject {
public:
    // The placer is a child of the bar, and the bar of the area, so both are deleted with the
    // area.
    OverlayPlacer(QAbstractScrollArea* area, QScrollBar* bar)
        : QObject(bar), _area(area), _bar(bar) {
        area->installEventFilter(this);
        place();
    }

    void place() {
        // In an area of 400 by 600 the bar starts at x 392 and y 2 and is 596 high.
        _bar->setGeometry(_area->width() - barWidth - edgeGap, edgeGap, barWidth,
                          std::max(0, _area->height() - 2 * edgeGap));
        _bar->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _area && event->type() == QEvent::Resize) {
            place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractScrollArea* _area;
    QScrollBar* _bar;
};

} // namespace

QScrollBar* attachOverlayScrollBar(QAbstractScrollArea* area) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* source = area->verticalScrollBar();
    auto* bar = new QScrollBar(Qt::Vertical, area);
    bar->setObjectName(QStringLiteral("overlayScrollBar"));
    bar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
            "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 64); border-radius: %2px;"
            " min-height: 32px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(barWidth)
            .arg(barWidth / 2));
    const auto follow = [source, bar] {
        // The range comes before the value because setValue clamps to it: a new bar ends at 99 and
        // would cut a value of 300.
        bar->setRange(source->minimum(), source->maximum());
        bar->setPageStep(source->pageStep());
        bar->setSingleStep(source->singleStep());
        bar->setValue(source->value());
        bar->setVisible(source->maximum() > source->minimum());
    };
    QObject::connect(source, &QScrollBar::rangeChanged, bar, follow);
    // These two connections do not circle endlessly, since valueChanged is emitted only when the
    // value really changes.
    QObject::connect(source, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    new OverlayPlacer(area, bar);
    follow();
    return bar;
}

QScrollArea* scrollingColumn(QWidget* column, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    attachOverlayScrollBar(scroll);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the column's background filling on.
    column->setAutoFillBackground(false);
    return scroll;
}

} // namespace veyra
