#pragma once

#include "widgets/icon_glyph.h"

#include <QAbstractButton>
#include <QColor>

namespace veyra {

// An entry of the tools tab, in the look of the exam tab's entries: a white card 72 high with
// the tool's icon in its colour, the title, one line under it (what the tool does, or why it
// cannot be opened now), and at the right an optional status ("3 次", "剩余 1:05:09") and a
// forward chevron. A disabled entry is drawn faded and takes no click. The widget keeps a
// margin around the card for its shadow.
class ToolEntryCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int shadowMargin = 4;
    static constexpr int cardHeight = 72;

    ToolEntryCard(Glyph glyph, const QString& title, const QColor& color,
                  QWidget* parent = nullptr);

    void setLine(const QString& line);
    QString line() const { return _line; }
    void setStatus(const QString& status, const QColor& color);
    QString status() const { return _status; }
    QColor statusColor() const { return _statusColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _updateDescription();

    Glyph _glyph;
    QColor _color;
    QString _line;
    QString _status;
    QColor _statusColor;
};

} // namespace veyra
