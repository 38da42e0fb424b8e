#pragma once

#include <QWidget>

class QLabel;

namespace veyra {

class GlyphView;

// The verdict of an answer: "正确" with a check or "错误" with a cross, what was chosen against
// the correct answer, and the running accuracy; tinted and lettered in the verdict's colour.
class ResultCard : public QWidget {
    Q_OBJECT

public:
    explicit ResultCard(QWidget* parent = nullptr);

    // `accuracy` is the whole line, "当前正确率：3/8（37.5%）".
    void setVerdict(bool correct, const QString& selectedLetters, const QString& correctLetters,
                    const QString& accuracy);
    QColor verdictColor() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QColor _tint;
    GlyphView* _icon;
    QLabel* _verdict;
    QLabel* _selected;
    QLabel* _correct;
    QLabel* _accuracy;
};

} // namespace veyra
