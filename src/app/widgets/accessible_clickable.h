#pragma once

#include <QAccessible>

class QAbstractButton;

namespace veyra {

// Custom clickable widgets (tab buttons, tree rows) are QAbstractButtons that tell screen
// readers what they are through properties: a role other than a push button, and the states
// "selected" and "expanded". Their press action clicks at once, exactly as the mouse does.
void setAccessibleRole(QAbstractButton* button, QAccessible::Role role);
void setAccessibleSelected(QAbstractButton* button, bool selected);
void setAccessibleExpanded(QAbstractButton* button, bool expanded);

} // namespace veyra
