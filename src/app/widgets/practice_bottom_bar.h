#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace veyra {

class FilledButton;

// The bar under a practice question: the main button ("下一题" / "完成"), a person sign, the
// correct and wrong counts of the list, and "答题卡". It casts a slight shadow upwards over what
// lies above it (a sibling it keeps above that content).
class PracticeBottomBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 64;

    explicit PracticeBottomBar(QWidget* parent = nullptr);

    FilledButton* nextButton() const { return _next; }
    QAbstractButton* sheetButton() const { return _sheet; }
    void setNext(const QString& text, bool enabled);
    void setCounts(int correct, int wrong);

Q_SIGNALS:
    void nextClicked();
    void sheetClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _placeShadow();

    FilledButton* _next;
    QLabel* _correct;
    QLabel* _wrong;
    QAbstractButton* _sheet;
    QWidget* _shadow = nullptr;
};

} // namespace veyra
