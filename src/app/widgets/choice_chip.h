#pragma once

#include <QAbstractButton>

namespace veyra {

// One choice among a few, as a pill: the chosen one filled in the accent colour with white
// text, the others white with a grey outline. Checkable, so a screen reader reports the choice
// and its toggle action chooses it; put chips of one question in an exclusive QButtonGroup and
// listen to the group's toggles rather than to clicks.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace veyra
