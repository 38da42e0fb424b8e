#pragma once

#include <QColor>
#include <QFont>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

namespace veyra {

// The size policy of a widget whose height follows its width (wrapped text): as wide as it is
// given, as high as that width needs. Not Fixed: a fixed height is capped at sizeHint(), whatever
// the width asks for.
QSizePolicy heightForWidthPolicy();

// A text that wraps to its width with a line height of `lineHeight` times the font size, the
// extra space shared above and below each line, as the screens' designs give line heights.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    WrappedText(const QString& text, const QFont& font, const QColor& color, qreal lineHeight,
                QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // Horizontal alignment of each line (left by default).
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _lineCount(int width) const;
    qreal _lineHeight() const;

    QString _text;
    QColor _color;
    qreal _lineHeightFactor;
    Qt::Alignment _alignment = Qt::AlignLeft;
};

} // namespace veyra
