#pragma once

#include <QWidget>

namespace veyra {

class WrappedText;

// The explanation of a question: the heading "试题解析" between two rules, then the text.
class ExplanationCard : public QWidget {
    Q_OBJECT

public:
    explicit ExplanationCard(QWidget* parent = nullptr);

    void setExplanation(const QString& text);
    QString explanation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappedText* _text;
};

} // namespace veyra
