/*
 * Lets a QAbstractButton report a role, states and actions to screen readers. The setters store
 * their values as dynamic properties on the button, and the interface made by the factory reads
 * them back at each query, so no second copy has to be kept in step. Without the role property the
 * factory makes no interface, and the other properties then have no effect here. Qt caches the
 * interface it gets for an object, so the role belongs before the first accessibility query.
 */
#include "widgets/accessible_clickable.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>

namespace veyra {

namespace {

constexpr const char* roleProperty = "veyraAccessibleRole";
constexpr const char* selectedProperty = "veyraAccessibleSelected";
constexpr const char* expandedProperty = "veyraAccessibleExpanded";
constexpr const char* checkedProperty = "veyraAccessibleChecked";

class AccessibleClickable : public QAccessibleWidget {
public:
    AccessibleClickable(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    // Read afresh: a reused widget may stand for another kind of thing later.
    QAccessible::Role role() const override {
        const QVariant role = widget()->property(roleProperty);
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt())
                              : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // The base class does not look at a button's text, so without this fallback a button
            // with no accessible name would be announced without one.
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(selectedProperty);
        // An unset property leaves the flag out altogether: "not selectable" is a different report
        // from "selectable but not selected".
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        const QVariant expanded = widget()->property(expandedProperty);
        if (expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        const QVariant checked = widget()->property(checkedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }

    QStringList actionNames() const override {
        // Follows the property, not the button's own isCheckable(), which may be false for a
        // button that reports a checked state.
        if (widget()->property(checkedProperty).isValid()) {
            return {pressAction(), toggleAction()};
        }
        return {pressAction()};
    }

    void doAction(const QString& action) override {
        if (actionNames().contains(action) && button()->isEnabled()) {
            button()->click();
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor accepts only a QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* clickableFactory(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button) {
        return nullptr;
    }
    const QVariant role = button->property(roleProperty);
    if (!role.isValid()) {
        // A null result lets Qt go on to its other factories, so ordinary buttons keep their
        // standard interface.
        return nullptr;
    }
    return new AccessibleClickable(button, static_cast<QAccessible::Role>(role.toInt()));
}

void installFactoryOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(&clickableFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyStateChanged(QAbstractButton* button, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void setAccessibleRole(QAbstractButton* button, QAccessible::Role role) {
    installFactoryOnce();
    button->setProperty(roleProperty, static_cast<int>(role));
}

void setAccessibleSelected(QAbstractButton* button, bool selected) {
    // An unset property is an invalid QVariant and differs from false, so the first call with
    // false still stores it and makes the button selectable.
    if (button->property(selectedProperty) == QVariant(selected)) {
        return;
    }
    button->setProperty(selectedProperty, selected);
    // The flags of a change event name what changed, not the new value, so this is true for
    // deselecting too.
    QAccessible::State changed;
    changed.selected = true;
    notifyStateChanged(button, changed);
}

void setAccessibleExpanded(QAbstractButton* button, bool expanded) {
    if (button->property(expandedProperty) == QVariant(expanded)) {
        return;
    }
    button->setProperty(expandedProperty, expanded);
    QAccessible::State changed;
    changed.expanded = true;
    // Both flags are set because state() derives them as opposites from one property, so they flip
    // together.
    changed.collapsed = true;
    notifyStateChanged(button, changed);
}

void setAccessibleChecked(QAbstractButton* button, bool checked) {
    if (button->property(checkedProperty) == QVariant(checked)) {
        return;
    }
    button->setProperty(checkedProperty, checked);
    QAccessible::State changed;
    changed.checked = true;
    notifyStateChanged(button, changed);
}

} // namespace veyra
