#pragma once

#include <QAbstractButton>

namespace veyra {

// A full-width white tile that leads to another page: its title on the left, a forward chevron
// on the right; the whole tile takes the tap, Space and Enter.
class NavigationTile : public QAbstractButton {
    Q_OBJECT

public:
    explicit NavigationTile(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _fitHeight();
};

} // namespace veyra
