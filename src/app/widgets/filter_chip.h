#pragma once

#include <QAbstractButton>

namespace veyra {

// A filter that is on or off: a rounded chip with its label, ticked and tinted while on. It is
// checkable, so screen readers hear its state; a click, Space, Enter and the screen reader's
// toggle all come through `toggled`, which is the one signal to listen to.
class FilterChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit FilterChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace veyra
