#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace veyra {

// A white panel with rounded corners that floats on a soft shadow. The shadow is painted in a
// margin around the panel that belongs to the widget; the content sits inside the panel with
// the given padding.
class Card : public QWidget {
    Q_OBJECT

public:
    struct Style {
        qreal cornerRadius = 12;
        // Height above the page: the shadow's spread and drop grow with it.
        qreal elevation = 2;
        QColor shadowColor = QColor(0, 0, 0, 31);
        QMargins padding = {16, 16, 16, 16};
        // Around the panel, holding the shadow.
        int margin = 4;
        QColor background = Qt::white;
    };

    explicit Card(QWidget* parent = nullptr) : Card(Style{}, parent) {}
    explicit Card(Style style, QWidget* parent = nullptr);

    // The column that holds the content.
    QVBoxLayout* content() const { return _content; }
    const Style& style() const { return _style; }
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style _style;
    QVBoxLayout* _content;
};

} // namespace veyra
