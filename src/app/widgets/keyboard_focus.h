#pragma once

class QApplication;
class QWidget;

namespace veyra {

// Whether `widget` has the focus because the user moved it there with the keyboard. Controls
// show their focus ring only then, not after a click or when a page hands the focus over.
bool hasKeyboardFocus(const QWidget* widget);

// Starts following how the focus moves; once per application.
void trackKeyboardFocus(QApplication& application);

} // namespace veyra
