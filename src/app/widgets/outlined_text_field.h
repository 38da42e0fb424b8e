#pragma once

#include "widgets/icon_glyph.h"

#include <QLineEdit>
#include <QWidget>

namespace veyra {

// A text field in an outlined box with rounded corners: a glyph in front, the label inside the
// box while it is empty and unfocused, on the outline otherwise, and an optional widget at the
// end (the eye of a password field).
class OutlinedTextField : public QWidget {
    Q_OBJECT

public:
    OutlinedTextField(const QString& label, Glyph leadingGlyph, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    QString label() const { return _label; }
    // The field keeps the widget and places it at the end of the box.
    void setTrailing(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _labelFloats() const;
    void _arrange();

    QString _label;
    Glyph _glyph;
    QLineEdit* _edit;
    QWidget* _trailing = nullptr;
};

} // namespace veyra
