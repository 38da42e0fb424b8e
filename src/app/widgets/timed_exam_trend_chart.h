#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace veyra {

// The scores of the latest timed mock exams as a line over a 0–100 scale: grey grid lines at
// every 20 %, the pass line dashed in orange and labelled at its right end, one dot per exam,
// green when it reached the pass line and red below it. Without scores it shows the grid and
// "暂无考试记录".
//
// The chart paints no background of its own: it sits on a card that provides the white. It is
// 180 logical pixels high and takes the width it is given. It is not interactive and never
// takes the keyboard focus; screen readers get the scores as its description.
class TimedExamTrendChart : public QWidget {
    Q_OBJECT

public:
    // The most exams shown; older ones are left out.
    static constexpr int maxShown = 20;
    static constexpr int chartHeight = 180;

    explicit TimedExamTrendChart(QWidget* parent = nullptr);

    // `percents` are scores from 0 to 100, oldest first; only the last `maxShown` are shown.
    // Scores outside the scale are drawn at its end and a value that is not a number is left
    // out. `passPercent` is clamped to 0–100.
    void setScores(const QList<double>& percents, int passPercent);

    QList<double> shownScores() const { return _scores; }
    // 60 until scores are set.
    int passPercent() const { return _passPercent; }

    // The area of the scale, in widget coordinates: 100 % at its top edge, 0 % at its bottom.
    QRectF plotRect() const;
    // The height of `percent` on the scale, in widget coordinates.
    double yForPercent(double percent) const;
    // The centre of the dot of the `shownIndex`-th shown score, or a null point when there is
    // no such score.
    QPointF pointFor(int shownIndex) const;
    double passLineY() const { return yForPercent(_passPercent); }
    // "及格线 60%".
    QString passLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _updateDescription();

    QList<double> _scores;
    int _passPercent = 60;
};

} // namespace veyra
