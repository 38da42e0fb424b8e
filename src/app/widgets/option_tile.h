#pragma once

#include <QAbstractButton>

namespace veyra {

// One answer option of a question: the option line as it is, over the full width, wrapping.
// A selected tile has a blue border; a tile shows selection only, never correctness. It is not
// checkable itself, so a click, Space, Enter and a screen reader's press or toggle are all one
// click; screen readers hear it as a radio button or a check box, checked while selected.
class OptionTile : public QAbstractButton {
    Q_OBJECT

public:
    explicit OptionTile(QWidget* parent = nullptr);

    // `multiSelect`: one of several choices (a check box) rather than one of one (a radio button).
    void setOption(const QString& line, bool multiSelect);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect _textRect(const QRect& bounds) const;

    bool _selected = false;
};

} // namespace veyra
