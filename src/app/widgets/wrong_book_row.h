#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace veyra {

class TextButton;

// What one row of the wrong-book page shows.
struct WrongBookRowData {
    QString questionId;
    QString stem;
    QString typeLabel; // "单选"
    QString dateText;  // "加入于 2027-01-04", "2027-01-04 手动移出"
    QString countText; // "答错 3 次", or empty

    bool operator==(const WrongBookRowData&) const = default;
};

// One question of the wrong-book page, painted in one go: its stem in at most two lines, the
// date line under it, then its type as a tag and how often it was answered wrongly, with the
// row's one action (移出错题本 or 放回错题本) as a button at the right end. The row itself is
// not a control; the button is, and tells a screen reader which question it acts on.
class WrongBookRow : public QWidget {
    Q_OBJECT

public:
    // `actionText` is the button's label, `actionName` the start of its object name, which the
    // row's position completes ("removeFromWrongBook_" → "removeFromWrongBook_3").
    WrongBookRow(const QString& actionText, const QString& actionName, QWidget* parent = nullptr);

    void setData(const WrongBookRowData& data);
    const WrongBookRowData& data() const { return _data; }
    // The position in the list, 0 at the top: it names the row and its button.
    void setPosition(int position);
    TextButton* actionButton() const { return _action; }
    // The stem as painted at the current width: one or two lines, the second elided.
    QStringList stemLines() const { return _stemLines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void actionClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList _linesFor(int width) const;
    void _layOut();
    void _describe();

    WrongBookRowData _data;
    QString _actionText;
    QString _actionName;
    TextButton* _action;
    QStringList _stemLines;
};

} // namespace veyra
