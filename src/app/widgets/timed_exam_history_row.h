#pragma once

#include <QAbstractButton>
#include <QString>

namespace veyra {

class IconButton;

// What one row of the timed exam history shows.
struct TimedExamHistoryRowData {
    QString id;
    QString dateText;  // "2026-12-16 15:04"
    QString scopeText; // the paper's scope
    QString scoreText; // "18/25（72.0%）"
    bool passed = false;
    QString timeText; // "用时 05分03秒"

    bool operator==(const TimedExamHistoryRowData&) const = default;
};

// One handed-in paper in the history: a white row that is a button as a whole (it opens the
// paper), painted in one go (date and verdict, scope, score and time used), with a delete
// button at its right end.
class TimedExamHistoryRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 88;
    static constexpr QRgb passedColor = 0xFF43A047;
    static constexpr QRgb failedColor = 0xFFD32F2F;

    explicit TimedExamHistoryRow(QWidget* parent = nullptr);

    void setData(const TimedExamHistoryRowData& data);
    const TimedExamHistoryRowData& data() const { return _data; }
    IconButton* deleteButton() const { return _delete; }
    // "通过" or "未通过".
    QString verdictText() const;

    QSize sizeHint() const override { return {358, rowHeight}; }
    QSize minimumSizeHint() const override { return {120, rowHeight}; }

Q_SIGNALS:
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TimedExamHistoryRowData _data;
    IconButton* _delete;
};

} // namespace veyra
