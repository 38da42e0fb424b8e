#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace veyra {

// A spinning circular arc that says "wait". It animates only while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    // `diameter` and `stroke` in logical pixels.
    BusyIndicator(int diameter, qreal stroke, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return _color; }
    qreal stroke() const { return _stroke; }
    bool isAnimating() const { return _timer.isActive(); }

    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _diameter;
    qreal _stroke;
    QColor _color;
    QTimer _timer;
    QElapsedTimer _clock;
};

} // namespace veyra
