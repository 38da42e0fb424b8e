#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace veyra {

class IconButton;

// The bar at the top of a page: white and flat, the title centred over the whole width, an
// optional leading button (back or close) and actions at the trailing end.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return _title; }

    // The back arrow or the close sign; the bar keeps it (nullptr removes it).
    void setLeading(IconButton* button);
    IconButton* leading() const { return _leading; }
    // Widgets at the trailing end, in order; the bar keeps them.
    void setActions(const QList<QWidget*>& actions);
    QList<QWidget*> actions() const { return _actions; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _arrange();

    QLabel* _title;
    IconButton* _leading = nullptr;
    QList<QWidget*> _actions;
};

} // namespace veyra
