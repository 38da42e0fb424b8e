// The trend chart of the timed mock exams: which scores it keeps, where it places them against
// the pass line, what a rendering looks like at ratios 1 and 2, and what a screen reader hears.

#include "support/gui_test_main.h"
#include "theme.h"
#include "widgets/timed_exam_trend_chart.h"

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

using veyra::TimedExamTrendChart;

namespace {

// The values are ARGB with full opacity. The green and the red mark scores on either side of the
// pass line, and the orange belongs to the pass line and its label.
constexpr QRgb passedGreen = 0xFF43A047;
constexpr QRgb failedRed = 0xFFD32F2F;
constexpr QRgb passOrange = 0xFFFF9800;

// Scores that rise by one: ascending(20, 45) is 45 to 64. Because no two are equal, a list cut at
// the wrong end or put in another order is noticed.
QList<double> ascending(int count, double from) {
    QList<double> scores;
    for (int index = 0; index < count; ++index) {
        scores.append(from + index);
    }
    return scores;
}

// The chart as a child widget, as it sits in a card.
struct Host {
    // `root` has to be declared before `chart`, whose initialiser takes its address. As the parent
    // it also deletes the chart, so a Host can simply go out of scope.
    QWidget root;
    TimedExamTrendChart* chart = new TimedExamTrendChart(&root);

    // There is no layout, so the width is set by hand and the height is the one the chart gave
    // itself. The host is never shown; QWidget::render() paints a hidden widget too.
    explicit Host(int width = 400) { chart->setGeometry(0, 0, width, chart->height()); }
};

QImage renderAt(TimedExamTrendChart& chart, qreal ratio) {
    // The image is measured in device pixels: a chart 400 wide needs 800 columns at ratio 2. With
    // the ratio set on the image, the chart goes on painting in logical coordinates.
    QImage image(chart.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and the tests rely on unpainted pixels having alpha 0.
    image.fill(Qt::transparent);
    // Without the window background: what shows is only what the chart paints itself, so the
    // transparent parts prove that it leaves the ground to its card.
    chart.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Turns a logical point into the device pixel that covers it: x = 10.6 at ratio 2 is 21.2 and so
// column 21. The point must lie inside the image, as no bounds are checked here.
QColor pixelAt(const QImage& image, QPointF logical) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(logical.x() * ratio)),
                            static_cast<int>(std::floor(logical.y() * ratio)));
}

// Alpha is compared like the three colours, so a half-transparent edge pixel does not match even
// when its hue is right. The limit itself still counts as close.
bool closeTo(const QColor& actual, QRgb expected, int within) {
    const QColor wanted = QColor::fromRgba(expected);
    return std::abs(actual.red() - wanted.red()) <= within &&
           std::abs(actual.green() - wanted.green()) <= within &&
           std::abs(actual.blue() - wanted.blue()) <= within &&
           std::abs(actual.alpha() - wanted.alpha()) <= within;
}

// The pixels of the device rows around a logical height, in one logical column: thin lines are
// drawn unsmoothed, so the row they land on depends on rounding.
QList<QColor> rowsAround(const QImage& image, qreal x, qreal y) {
    const qreal ratio = image.devicePixelRatio();
    const int column = static_cast<int>(std::floor(x * ratio));
    const int centre = static_cast<int>(std::floor(y * ratio));
    QList<QColor> pixels;
    // The range grows with the ratio: three rows at ratio 1, from one above to one below, and four
    // at ratio 2. Rows outside the image are left out, which matters for a line at the very top or
    // bottom.
    for (int row = centre - 1; row <= centre + static_cast<int>(ratio); ++row) {
        if (row >= 0 && row < image.height()) {
            pixels.append(image.pixelColor(column, row));
        }
    }
    return pixels;
}

// A faint black grid line: black at about 12 % opacity.
bool hasGridLine(const QImage& image, qreal x, qreal y) {
    for (const QColor& pixel : rowsAround(image, x, y)) {
        // 12% of 255 is about 31, so 20 to 45 leaves room for rounding. The lower bound matters
        // most: an unpainted pixel also reads as black, but with alpha 0.
        if (pixel.red() < 10 && pixel.green() < 10 && pixel.blue() < 10 && pixel.alpha() >= 20 &&
            pixel.alpha() <= 45) {
            return true;
        }
    }
    return false;
}

// One matching row is enough. The small tolerance covers alpha as well, so the pass line has to be
// almost opaque here.
bool hasOrange(const QImage& image, qreal x, qreal y) {
    for (const QColor& pixel : rowsAround(image, x, y)) {
        if (closeTo(pixel, passOrange, 12)) {
            return true;
        }
    }
    return false;
}

// The accent blue of the score line, allowing for the smoothing of its edges.
bool isBluish(const QColor& pixel) {
    return pixel.alpha() > 200 && pixel.blue() > pixel.red() + 80 && pixel.blue() > 180;
}

// A steep smoothed line may cover the pixel of a point on it only in part: look around it.
bool bluishNear(const QImage& image, QPointF logical) {
    const qreal ratio = image.devicePixelRatio();
    const int column = static_cast<int>(std::floor(logical.x() * ratio));
    const int row = static_cast<int>(std::floor(logical.y() * ratio));
    // Looks at the 3 by 3 device pixels around the point. The validity check keeps the search
    // inside the image for points near its edge.
    for (int y = row - 1; y <= row + 1; ++y) {
        for (int x = column - 1; x <= column + 1; ++x) {
            if (image.valid(x, y) && isBluish(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TimedExamTrendChartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itKeepsTheLatestTwentyScoresOldestFirst_data() {
        QTest::addColumn<QList<double>>("given");
        QTest::addColumn<int>("pass");
        QTest::addColumn<QList<double>>("shown");
        QTest::addColumn<int>("shownPass");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("none") << QList<double>{} << 60 << QList<double>{} << 60;
        QTest::newRow("a few") << QList<double>{55, 72.5, 90} << 70 << QList<double>{55, 72.5, 90}
                               << 70;
        QTest::newRow("exactly twenty") << ascending(20, 50) << 60 << ascending(20, 50) << 60;
        // The 25 scores are 40 to 64. Dropping the first five leaves 45 to 64, which is
        // ascending(20, 45).
        QTest::newRow("twenty-five: the five oldest go")
            << ascending(25, 40) << 60 << ascending(20, 45) << 60;
        // Values off the scale are moved to its nearer end and not dropped, and the infinities are
        // treated the same way: -12 becomes 0 and 130 becomes 100.
        QTest::newRow("off the scale: drawn at its ends")
            << QList<double>{-12, 130, infinity, -infinity} << 60 << QList<double>{0, 100, 100, 0}
            << 60;
        // The gap a value that is not a number leaves is filled from further back.
        QTest::newRow("not a number: left out")
            << (QList<double>{1} + ascending(19, 60) + QList<double>{nan}) << 60
            << (QList<double>{1} + ascending(19, 60)) << 60;
        // The pass line is held to the scale as well, so 150 is reported as 100, and -5 in the
        // next row as 0.
        QTest::newRow("pass line above the scale")
            << QList<double>{50} << 150 << QList<double>{50} << 100;
        QTest::newRow("pass line below the scale")
            << QList<double>{50} << -5 << QList<double>{50} << 0;
    }
    void itKeepsTheLatestTwentyScoresOldestFirst() {
        QFETCH(QList<double>, given);
        QFETCH(int, pass);
        QFETCH(QList<double>, shown);
        QFETCH(int, shownPass);
        TimedExamTrendChart chart;
        // A first set of scores is put in so that the second call has something to replace. If it
        // added to the old ones, the row "none" would still show 10, 20 and 30.
        chart.setScores({10, 20, 30}, 45);
        chart.setScores(given, pass);
        // In the row with a NaN, 21 values go in: 1, then 60 to 78, then the NaN. Twenty come out,
        // with the 1 still first, so values that are not numbers must be removed before the list
        // is cut. Cutting first would lose the 1 and leave 19.
        QCOMPARE(chart.shownScores(), shown);
        QCOMPARE(chart.passPercent(), shownPass);
    }

    void thePointsStandOnTheScaleInTheirOrder_data() {
        QTest::addColumn<QList<double>>("scores");
        QTest::newRow("two ends") << QList<double>{0, 100};
        // 59.9 and 60 lie on the two sides of the pass line of 60 set below, as close as one
        // decimal allows.
        QTest::newRow("up and down") << QList<double>{40, 80, 55, 100, 0, 72.5, 59.9, 60};
        QTest::newRow("twenty") << ascending(20, 70);
    }
    void thePointsStandOnTheScaleInTheirOrder() {
        QFETCH(QList<double>, scores);
        Host host(360);
        TimedExamTrendChart& chart = *host.chart;
        chart.setScores(scores, 60);
        const QRectF plot = chart.plotRect();
        QVERIFY(plot.width() > 0 && plot.height() > 0);
        QVERIFY(QRectF(chart.rect()).contains(plot));
        // Percentages grow upwards while y grows downwards, so 100 is the top edge of the plot and
        // 0 the bottom edge.
        QCOMPARE(chart.yForPercent(100), plot.top());
        QCOMPARE(chart.yForPercent(0), plot.bottom());

        // The rows hold at most twenty scores, all from 0 to 100, so nothing is dropped or moved
        // and index i means the same score in the list and in the chart.
        for (int i = 0; i < scores.size(); ++i) {
            const QPointF point = chart.pointFor(i);
            QVERIFY2(plot.contains(point), qPrintable(QString::number(i)));
            QCOMPARE(point.y(), chart.yForPercent(scores[i]));
            if (i > 0) {
                QVERIFY(point.x() > chart.pointFor(i - 1).x());
            }
            for (int j = 0; j < scores.size(); ++j) {
                // Higher scores sit higher: a smaller y.
                if (scores[i] > scores[j]) {
                    QVERIFY(point.y() < chart.pointFor(j).y());
                }
            }
            // Below the pass line or on or above it, as the dot's colour says.
            if (scores[i] < chart.passPercent()) {
                // A failed score must be strictly below the line, even 59.9 against 60, while a
                // passed one may lie right on it.
                QVERIFY(point.y() > chart.passLineY());
            } else {
                QVERIFY(point.y() <= chart.passLineY());
            }
        }
        // The oldest and newest span the plot, clear of its ends.
        QVERIFY(chart.pointFor(0).x() - plot.left() < 12);
        QVERIFY(plot.right() - chart.pointFor(int(scores.size()) - 1).x() < 12);
        QVERIFY(chart.pointFor(0).x() > plot.left() + 4);
        // One step outside the list at either end gives a default point of (0, 0), so pointFor()
        // can be called with such an index but its result must not be taken for a position.
        QCOMPARE(chart.pointFor(-1), QPointF());
        QCOMPARE(chart.pointFor(int(scores.size())), QPointF());
    }

    void thePassLineSeparatesTheScoresBelowItFromThoseAbove_data() {
        QTest::addColumn<int>("pass");
        QTest::newRow("60") << 60;
        QTest::newRow("45") << 45;
        QTest::newRow("85") << 85;
    }
    void thePassLineSeparatesTheScoresBelowItFromThoseAbove() {
        QFETCH(int, pass);
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        // For a pass line of 60 the scores are 59.9, 60.1, 0, 100 and 60: the closest neighbours,
        // both ends of the scale, and the line itself.
        chart.setScores({pass - 0.1, pass + 0.1, 0, 100, double(pass)}, pass);
        const double line = chart.passLineY();
        QVERIFY(chart.pointFor(0).y() > line);
        QVERIFY(chart.pointFor(1).y() < line);
        QVERIFY(chart.pointFor(2).y() > line);
        QVERIFY(chart.pointFor(3).y() < line);
        // Line and dot must come from the same scale, so a score equal to the pass percentage
        // lands at exactly the line's height.
        QCOMPARE(chart.pointFor(4).y(), line);
        QVERIFY(chart.plotRect().top() < line && line < chart.plotRect().bottom());
    }

    void oneScoreIsOneDotInTheMiddleWithoutALine() {
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        chart.setScores({50}, 60);
        const QRectF plot = chart.plotRect();
        // With one score there is no first and last to spread over the width, so it takes the
        // centre. 50 is below 60, hence the red dot.
        QCOMPARE(chart.pointFor(0).x(), plot.center().x());
        const QImage image = renderAt(chart, 1);
        QVERIFY(closeTo(pixelAt(image, chart.pointFor(0)), failedRed, 4));
        // Along the dot's row nothing is drawn in the line's blue.
        for (int x = 0; x < chart.width(); ++x) {
            const QColor pixel = pixelAt(image, QPointF(x, chart.pointFor(0).y()));
            QVERIFY2(!isBluish(pixel), qPrintable(QStringLiteral("x %1").arg(x)));
        }
    }

    void aRenderingShowsTheGridTheLineAndTheDotsInTheirColours_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << qreal(1);
        QTest::newRow("ratio 2") << qreal(2);
    }
    void aRenderingShowsTheGridTheLineAndTheDotsInTheirColours() {
        QFETCH(qreal, ratio);
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        // 59.9 would round to 60 but must still be red, while 60 itself is green. The 100 and the
        // 0 next to each other make the steepest stretch of the line.
        const QList<double> scores{40, 80, 59.9, 100, 0, 60};
        chart.setScores(scores, 60);
        const QImage image = renderAt(chart, ratio);
        QCOMPARE(image.size(), chart.size() * ratio);

        for (int i = 0; i < scores.size(); ++i) {
            const QColor dot = pixelAt(image, chart.pointFor(i));
            const QRgb expected = scores[i] >= 60 ? passedGreen : failedRed;
            QVERIFY2(
                closeTo(dot, expected, 4),
                qPrintable(QStringLiteral("dot %1 is %2").arg(i).arg(dot.name(QColor::HexArgb))));
        }
        // Half-way between two dots: the blue line.
        for (int i = 1; i < scores.size(); ++i) {
            // The line between two dots is straight, so the mean of both points lies on it, well
            // away from the dots themselves.
            const QPointF middle = (chart.pointFor(i - 1) + chart.pointFor(i)) / 2;
            QVERIFY2(bluishNear(image, middle), qPrintable(QStringLiteral("segment %1").arg(i)));
        }

        // Left of the first dot, clear of the line: the grid at every 20 and nothing between.
        const qreal clearX = chart.plotRect().left() + 1;
        for (int value = 0; value <= 100; value += 20) {
            // At 60 the pass line covers the grid line, so the faint black would not be found
            // there.
            if (value != chart.passPercent()) {
                QVERIFY2(hasGridLine(image, clearX, chart.yForPercent(value)),
                         qPrintable(QString::number(value)));
            }
        }
        // 90 lies between the grid lines at 80 and 100, and an alpha of 0 shows that nothing was
        // painted there. The next check does the same at the right edge, at 30, far from the label
        // at 60.
        QCOMPARE(pixelAt(image, QPointF(clearX, chart.yForPercent(90))).alpha(), 0);
        QCOMPARE(pixelAt(image, QPointF(chart.width() - 1, chart.yForPercent(30))).alpha(), 0);
    }

    void thePassLineIsDashedOrangeAndLabelledAtItsRightEnd_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pass");
        QTest::newRow("ratio 1, 60") << qreal(1) << 60;
        QTest::newRow("ratio 2, 60") << qreal(2) << 60;
        QTest::newRow("ratio 1, 75") << qreal(1) << 75;
        // A pass line of 100 lies on the top edge of the plot, where both the line and its label
        // must still be drawn.
        QTest::newRow("ratio 2, 100") << qreal(2) << 100;
    }
    void thePassLineIsDashedOrangeAndLabelledAtItsRightEnd() {
        QFETCH(qreal, ratio);
        QFETCH(int, pass);
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        // The scores keep well away from the pass line.
        chart.setScores({10, 12}, pass);
        QCOMPARE(chart.passLabel(), QStringLiteral("及格线 %1%").arg(pass));
        const QImage image = renderAt(chart, ratio);
        const QRectF plot = chart.plotRect();
        const qreal y = chart.passLineY();

        int orange = 0;
        int gaps = 0;
        // One sample per logical column, a little inside both ends of the plot. The conditional
        // below picks the counter itself, so each column adds to either `orange` or `gaps`.
        for (int x = static_cast<int>(plot.left()) + 1; x < plot.right() - 1; ++x) {
            (hasOrange(image, x + 0.25, y) ? orange : gaps) += 1;
        }
        // The two limits together describe a dashed line: a solid one leaves no gaps and a missing
        // one no orange. For a plot 240 wide, more than 80 columns must be orange and more than 30
        // must not.
        QVERIFY2(orange > plot.width() / 3, qPrintable(QString::number(orange)));
        QVERIFY2(gaps > plot.width() / 8, qPrintable(QString::number(gaps)));

        // The label: orange text right of the line's end, level with it.
        int labelPixels = 0;
        const int top = static_cast<int>((y - 8) * ratio);
        const int bottom = static_cast<int>((y + 8) * ratio);
        // The band reaches 8 logical pixels above and below the line and is clipped to the image,
        // which it may leave when the pass line is at the top.
        for (int row = std::max(0, top); row <= std::min(bottom, image.height() - 1); ++row) {
            for (int column = static_cast<int>((plot.right() + 1) * ratio); column < image.width();
                 ++column) {
                QColor pixel = image.pixelColor(column, row);
                if (pixel.alpha() > 200) {
                    // The edges of the letters are partly transparent; their colour is orange.
                    pixel.setAlpha(255);
                    QVERIFY2(closeTo(pixel, passOrange, 40), qPrintable(pixel.name()));
                    ++labelPixels;
                }
            }
        }
        // Without this count a chart with no label would pass, as the loop above would then find
        // no pixel to object to.
        QVERIFY(labelPixels > 20);
    }

    void theEmptyChartShowsTheGridAndSaysThereAreNoExams_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << qreal(1);
        QTest::newRow("ratio 2") << qreal(2);
    }
    void theEmptyChartShowsTheGridAndSaysThereAreNoExams() {
        QFETCH(qreal, ratio);
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        // Scores are set and taken away again, so the test also shows that no dot, line or
        // description is left over from before.
        chart.setScores({70, 80}, 60);
        chart.setScores({}, 60);
        QCOMPARE(chart.accessibleName(), QStringLiteral("成绩趋势"));
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("暂无考试记录"));

        const QImage image = renderAt(chart, ratio);
        const QRectF plot = chart.plotRect();
        for (int value = 0; value <= 100; value += 20) {
            // The lines are sampled near both ends and left of the middle. 60 is included here,
            // unlike in the chart with scores, because no pass line covers it.
            for (const qreal x : {plot.left() + 1, plot.center().x() - 80, plot.right() - 2}) {
                QVERIFY2(hasGridLine(image, x, chart.yForPercent(value)),
                         qPrintable(QStringLiteral("%1 at %2").arg(value).arg(x)));
            }
        }
        // No pass line and no dots: nothing orange, green or red anywhere; the only text in the
        // plot is the grey message about its middle.
        int messagePixels = 0;
        for (int row = 0; row < image.height(); ++row) {
            for (int column = 0; column < image.width(); ++column) {
                const QColor pixel = image.pixelColor(column, row);
                if (pixel.alpha() == 0) {
                    continue;
                }
                // Grey means that red, green and blue are nearly equal. The margin of 8 leaves
                // room for rounding in faint pixels, while the green, red and orange of a filled
                // chart are far outside it.
                QVERIFY2(std::abs(pixel.red() - pixel.blue()) < 8 &&
                             std::abs(pixel.green() - pixel.blue()) < 8,
                         qPrintable(QStringLiteral("%1,%2").arg(column).arg(row)));
                const QPointF logical(column / ratio, row / ratio);
                // The message stands at 50%. A tenth of the plot's height leads from there to the
                // grid lines at 40 and 60, and the 3 pixels taken off keep those lines out of the
                // count. The first condition leaves out what stands left of the plot.
                if (logical.x() > plot.left() + 2 &&
                    std::abs(logical.y() - plot.center().y()) < plot.height() / 10 - 3) {
                    ++messagePixels;
                    // What was counted as message must also be centred sideways, within a third of
                    // the plot's width from its middle.
                    QVERIFY(std::abs(logical.x() - plot.center().x()) < plot.width() / 3);
                }
            }
        }
        QVERIFY(messagePixels > 20);
    }

    void aScreenReaderHearsTheScoresAndThePassLine() {
        Host host;
        TimedExamTrendChart& chart = *host.chart;
        QCOMPARE(chart.objectName(), QStringLiteral("timedExamTrendChart"));
        QCOMPARE(chart.focusPolicy(), Qt::NoFocus);
        // A new chart already has the text for no exams, before setScores() has been called.
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("暂无考试记录"));

        // 88.25 lies exactly half-way between two tenths and rounds away from zero.
        chart.setScores({60, 72.5, 88.25, 33.333}, 60);
        // Scores have one decimal even when whole, while the pass line has none. 33.333 is rounded
        // down to 33.3.
        const QString expected =
            QStringLiteral("最近 4 次成绩：60.0%、72.5%、88.3%、33.3%；及格线 60%");
        QCOMPARE(chart.accessibleDescription(), expected);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Chart);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("成绩趋势"));
        // The same text has to arrive through the accessibility interface, which is what a screen
        // reader asks, and not just through the widget's property.
        QCOMPARE(accessible->text(QAccessible::Description), expected);
        QVERIFY(!accessible->state().focusable);

        // The 22 scores are 70 to 91. The text must speak of the twenty that are shown, so it
        // counts 20 and starts at 72.
        chart.setScores(ascending(22, 70), 80);
        QVERIFY(
            chart.accessibleDescription().startsWith(QStringLiteral("最近 20 次成绩：72.0%、")));
        QVERIFY(chart.accessibleDescription().endsWith(QStringLiteral("、91.0%；及格线 80%")));
    }

    void itIsAFixedHeightAndTakesTheWidthItIsGiven() {
        QWidget card;
        auto* column = new QVBoxLayout(&card);
        // Without margins the chart gets the card's full width, so the sizes below can be compared
        // directly with those given to resize().
        column->setContentsMargins(0, 0, 0, 0);
        auto* chart = new TimedExamTrendChart;
        column->addWidget(chart);
        // The stretch takes the height the chart does not use: 220 of the card's 400.
        column->addStretch();
        QCOMPARE(chart->sizeHint(), QSize(320, 180));
        QCOMPARE(chart->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        chart->setScores({0, 100}, 60);
        card.resize(240, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The layout may place the chart only after the event loop has run, so the size is retried
        // until it fits. The points are read after that, when they belong to the new width.
        QTRY_COMPARE(chart->size(), QSize(240, 180));
        const QPointF narrowLast = chart->pointFor(1);
        const QRectF narrowPlot = chart->plotRect();

        // The points follow the width; the scale keeps its height.
        card.resize(520, 400);
        QTRY_COMPARE(chart->size(), QSize(520, 180));
        // The card grew by 520 - 240 = 280, and the last point must move by the full amount, so
        // its distance to the right edge stays the same at both widths.
        QCOMPARE(chart->pointFor(1).x() - narrowLast.x(), 280.0);
        QCOMPARE(chart->pointFor(1).y(), narrowLast.y());
        QCOMPARE(chart->plotRect().height(), narrowPlot.height());
    }
};

VEYRA_GUI_TEST_MAIN(TimedExamTrendChartTest)
#include "timed_exam_trend_chart_test.moc"
