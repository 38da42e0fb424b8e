#pragma once

#include <QAccessible>

class QAbstractButton;

namespace veyra {

// Custom clickable widgets (tab buttons, tree rows) are QAbstractButtons that tell screen
// readers what they are through properties: a role other than a push button, and the states
// "selected", "expanded" and "checked". Their press action clicks at once, exactly as the mouse
// does; one reported checkable also offers a toggle action that does the same click.
void setAccessibleRole(QAbstractButton* button, QAccessible::Role role);
void setAccessibleSelected(QAbstractButton* button, bool selected);
void setAccessibleExpanded(QAbstractButton* button, bool expanded);
// For a button that is not checkable itself (so that every way of activating it is one click)
// but stands for a choice that is on or off, such as an answer option.
void setAccessibleChecked(QAbstractButton* button, bool checked);

} // namespace veyra
