#pragma once

#include <QColor>
#include <QWidget>

namespace veyra {

// A thin horizontal rule across the full width, centred in a band of the given height: the
// band is the space the rule takes in a column.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(int bandHeight, QWidget* parent = nullptr);

    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

} // namespace veyra
