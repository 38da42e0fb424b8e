#pragma once

class QWidget;

namespace veyra {

// Gives the keyboard focus to the first widget inside `container` that Tab would reach; false
// when there is none.
bool focusFirstIn(QWidget* container);

} // namespace veyra
