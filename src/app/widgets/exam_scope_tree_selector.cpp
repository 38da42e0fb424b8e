/*
 * Shows a tree of scopes as a flat column of row widgets, one per node, indented by depth. The
 * selector holds the state, namely the ticked leaf ids and the expanded ids, and the rows keep no
 * copy that counts. A row passes user input to _toggleLeaf or _toggleExpand, which change that
 * state and call _redraw; each row then reads its tick and arrow back from the selector and is
 * shown or hidden. Ticks made by the user are also reported through the change handler, after the
 * redraw.
 */
#include "widgets/exam_scope_tree_selector.h"

#include "services/exam_scope_catalog.h"
#include "theme.h"
#include "widgets/accessible_clickable.h"
#include "widgets/buttons.h"
#include "widgets/icon_glyph.h"
#include "widgets/keyboard_focus.h"
#include "widgets/wrapped_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace veyra {

namespace {

// Shared by the arrow's slot and the check box. Leaf rows leave the same width empty, so boxes at
// one depth line up with those of group rows.
constexpr int slotSize = 24;
constexpr int arrowSize = 22;
constexpr int indentPerLevel = 20;
constexpr int indentBase = 12;

// A square check box in the look of the screens: filled with the accent and ticked white when
// checked, an outline when not; greyed when it takes no input.
class ScopeCheckBox : public QCheckBox {
public:
    ScopeCheckBox() {
        setFixedSize(slotSize, slotSize);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return {slotSize, slotSize}; }

protected:
    // Makes the whole square clickable, whatever area the style reserves for its own indicator.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasKeyboardFocus(this)) {
            painter.setPen(Qt::NoPen);
            // Painted first, so the focus disc lies behind the box.
            painter.setBrush(theme::rgb(theme::accent).lighter(170));
            painter.drawEllipse(QRectF(rect()));
        }
        const QRectF box(3, 3, 18, 18);
        const QColor active = isEnabled() ? theme::rgb(theme::accent) : theme::black(0.38);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(box, 2, 2);
            painter.fillPath(shape, active);
            QPainterPath tick;
            tick.moveTo(6.5, 12);
            tick.lineTo(10, 15.5);
            tick.lineTo(17.5, 8);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(isEnabled() ? theme::black(0.54) : theme::black(0.38), 2));
            painter.setBrush(Qt::NoBrush);
            // The path is inset by half the pen width, so the outline covers 3 to 21, the same
            // extent as the filled box, and ticking does not change its size.
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 1.5, 1.5);
        }
    }
};

// The name wraps, at 1.35 times the font size per line.
WrappedText* nameLabel(const QString& name) {
    return new WrappedText(name, theme::font(15), theme::black(0.87), 1.35);
}

QHBoxLayout* rowLayout(QWidget* row, int depth) {
    auto* layout = new QHBoxLayout(row);
    // The left margin grows with depth: a row at depth 2 starts at 2 * 20 + 12 = 52.
    layout->setContentsMargins(depth * indentPerLevel + indentBase, 6, 12, 6);
    layout->setSpacing(0);
    return layout;
}

// Up and Down move between the rows, as Tab and Shift+Tab do.
bool moveFocusByArrow(QWidget* widget, QKeyEvent* event) {
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // The focus chain is a ring, so the walk ends at the starting widget when no other row
        // qualifies. Rows under a closed group are hidden and therefore skipped, and the
        // veyraScopeRow property tells rows from other focusable widgets. Down from the last row
        // comes round to the first.
        QWidget* target = widget;
        do {
            target = event->key() == Qt::Key_Down ? target->nextInFocusChain()
                                                  : target->previousInFocusChain();
        } while (target != widget && !(target->isVisible() && target->isEnabled() &&
                                       (target->focusPolicy() & Qt::TabFocus) &&
                                       target->property("veyraScopeRow").toBool()));
        target->setFocus(event->key() == Qt::Key_Down ? Qt::TabFocusReason
                                                      : Qt::BacktabFocusReason);
        event->accept();
        return true;
    }
    return false;
}

} // namespace

// One row of the tree: what it shows follows the selector's state at each redraw.
class ScopeTreeRow {
public:
    // Each row keeps its own copy of the node, so it does not depend on references into the
    // selector's tree, which setRoot replaces.
    ScopeTreeRow(ExamScopeTreeSelector& selector, ExamScopeNode node, ScopeTreeRow* parent)
        : _selector(selector), _node(std::move(node)), _parent(parent) {}
    virtual ~ScopeTreeRow() = default;

    virtual QWidget* widget() = 0;
    virtual void refresh() = 0;

    const ExamScopeNode& node() const { return _node; }
    // Shown while every row above it is expanded.
    bool isReachable() const {
        // The row's own expansion is not consulted. A leaf at depth 2 needs both its group and the
        // root open; closing either one hides it.
        for (const ScopeTreeRow* row = _parent; row; row = row->_parent) {
            if (!_selector.isExpanded(row->_node.id())) {
                return false;
            }
        }
        return true;
    }

protected:
    // Asked of the selector each time instead of being read from the check box, which may not have
    // been refreshed yet.
    bool isTicked() const {
        return _selector._stateFor(_node) == ExamScopeTreeSelector::CheckState::checked;
    }
    bool isExpanded() const { return _selector.isExpanded(_node.id()); }
    // These forwarders exist because the selector befriends ScopeTreeRow, and friendship is not
    // inherited: GroupRow and LeafRow cannot call its private methods directly.
    void toggleLeaf(bool value) { _selector._toggleLeaf(_node, value); }
    void toggleExpand() { _selector._toggleExpand(_node.id()); }

    ExamScopeTreeSelector& _selector;
    ExamScopeNode _node;
    // Null for the root's row. It does not own the parent; setRoot deletes all rows together.
    ScopeTreeRow* _parent;

    friend class ExamScopeTreeSelector;
};

namespace {

// A row with children: a click anywhere on it opens or closes it. Its check box only shows
// whether anything below is ticked.
class GroupRow : public QAbstractButton, public ScopeTreeRow {
public:
    GroupRow(ExamScopeTreeSelector& selector, const ExamScopeNode& node, int depth,
             ScopeTreeRow* parent)
        : ScopeTreeRow(selector, node, parent),
          _arrow(new GlyphView(Glyph::arrowRight, arrowSize, theme::rgb(theme::grey))),
          _check(new ScopeCheckBox) {
        // The role first: a screen reader's view of the row is made once, on first use.
        setAccessibleRole(this, QAccessible::TreeItem);
        setObjectName(QStringLiteral("scopeRow_") + node.id());
        // Marks the widget that moveFocusByArrow may land on. For a group that is the row itself,
        // for a leaf it is the check box.
        setProperty("veyraScopeRow", true);
        setAccessibleName(node.name());
        makeTappable(*this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        _check->setObjectName(QStringLiteral("scopeCheck_") + node.id());
        _check->setAccessibleName(node.name());
        // Disabled because a group cannot be ticked directly; this also makes ScopeCheckBox paint
        // it grey.
        _check->setEnabled(false);
        _check->setFocusPolicy(Qt::NoFocus);
        // Mouse events pass through the children to the row, so a click on the box, the name or
        // the arrow's slot counts as a click on the row.
        _check->setAttribute(Qt::WA_TransparentForMouseEvents);
        WrappedText* name = nameLabel(node.name());
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        QHBoxLayout* layout = rowLayout(this, depth);
        auto* slot = new QWidget;
        slot->setFixedSize(slotSize, slotSize);
        slot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->addWidget(_arrow, 0, Qt::AlignCenter);
        layout->addWidget(slot);
        layout->addWidget(_check);
        layout->addSpacing(4);
        layout->addWidget(name, 1);
        connect(this, &QAbstractButton::clicked, this, [this] { toggleExpand(); });
    }

    QWidget* widget() override { return this; }

    void refresh() override {
        const bool expanded = isExpanded();
        _arrow->setGlyph(expanded ? Glyph::arrowDropDown : Glyph::arrowRight);
        setAccessibleExpanded(this, expanded);
        _check->setChecked(isTicked());
        // The box takes no focus, so the row itself has to tell a screen reader that something
        // below it is ticked.
        setAccessibleDescription(isTicked() ? QStringLiteral("已选择其中的执业范围") : QString());
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    // The height depends on the width because the name wraps in a narrow column.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (isDown() || hasKeyboardFocus(this)) {
            painter.fillRect(rect(), theme::black(0.08));
        } else if (underMouse()) {
            painter.fillRect(rect(), theme::black(0.04));
        }
    }

    // Right acts on a closed row and Left on an open one, both through click, so the keyboard
    // takes the same path as the mouse. In the opposite state they fall through, as do other keys:
    // first to the row movement, then to the button's own handling.
    void keyPressEvent(QKeyEvent* event) override {
        const bool expanded = isExpanded();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            (event->key() == Qt::Key_Right && !expanded) ||
            (event->key() == Qt::Key_Left && expanded)) {
            click();
            event->accept();
            return;
        }
        if (!moveFocusByArrow(this, event)) {
            QAbstractButton::keyPressEvent(event);
        }
    }

private:
    GlyphView* _arrow;
    ScopeCheckBox* _check;
};

// A practice scope: its check box and its name tick and untick it.
class LeafRow : public QWidget, public ScopeTreeRow {
public:
    LeafRow(ExamScopeTreeSelector& selector, const ExamScopeNode& node, int depth,
            ScopeTreeRow* parent)
        : ScopeTreeRow(selector, node, parent), _check(new ScopeCheckBox),
          _name(nameLabel(node.name())) {
        setObjectName(QStringLiteral("scopeRow_") + node.id());
        _check->setObjectName(QStringLiteral("scopeCheck_") + node.id());
        _check->setAccessibleName(node.name());
        _check->setFocusPolicy(Qt::TabFocus);
        _check->setProperty("veyraScopeRow", true);
        // The filter sees keys before the check box does, which lets Enter toggle it and the
        // arrows move between rows.
        _check->installEventFilter(this);
        _name->setCursor(Qt::PointingHandCursor);
        _name->installEventFilter(this);
        QHBoxLayout* layout = rowLayout(this, depth);
        layout->addSpacing(slotSize);
        layout->addWidget(_check);
        layout->addSpacing(4);
        layout->addWidget(_name, 1);
        // Toggled, not clicked: the keyboard, the mouse and a screen reader's toggle action all
        // come this way; redraws set the box with its signals blocked.
        connect(_check, &QCheckBox::toggled, this, [this](bool checked) { toggleLeaf(checked); });
    }

    QWidget* widget() override { return this; }

    void refresh() override {
        // Without the blocker, setting the box would emit toggled and run toggleLeaf, so a
        // selection handed in by setSelectedIds would be reported back as a change by the user.
        const QSignalBlocker blocker(_check);
        _check->setChecked(isTicked());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The press is not handled here, and a release outside the name does nothing, so dragging
        // off it cancels the click.
        if (watched == _name && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            _name->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // Goes straight to the selector; the redraw then sets the box with its signals
            // blocked, so the change is reported once.
            toggleLeaf(!isTicked());
            return true;
        }
        if (watched == _check && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Emits toggled, which leads to toggleLeaf like a click on the box.
                _check->toggle();
                return true;
            }
            // False hands the key on to the check box, so Space still toggles it.
            return moveFocusByArrow(_check, key);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    ScopeCheckBox* _check;
    WrappedText* _name;
};

} // namespace

// The initial selection is filtered and drawn without calling the change handler, since it comes
// from the caller.
ExamScopeTreeSelector::ExamScopeTreeSelector(ExamScopeNode root, const QStringList& selectedIds,
                                             ChangeHandler onChanged, QWidget* parent)
    : QScrollArea(parent), _root(std::move(root)), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("examScopeTree"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The root and its first child start open, which shows the first level and the children of its
    // first entry.
    _expanded.insert(_root.id());
    if (!_root.children().isEmpty()) {
        _expanded.insert(_root.children().front().id());
    }
    _selectedLeaves = _leafOnly(selectedIds);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("examScopeTreeRows"));
    _rows = new QVBoxLayout(column);
    _rows->setContentsMargins(0, 8, 0, 8);
    _rows->setSpacing(0);
    _buildRows();
    setWidget(column);
    viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    _redraw();
}

ExamScopeTreeSelector::~ExamScopeTreeSelector() = default;

void ExamScopeTreeSelector::setSelectedIds(const QStringList& selectedIds) {
    _selectedLeaves = _leafOnly(selectedIds);
    _redraw();
}

// An equal tree returns early and keeps the rows, along with their keyboard focus. Otherwise the
// old rows are deleted at once, so do not pass a different tree from inside the change handler: it
// runs within a signal of one of those rows.
void ExamScopeTreeSelector::setRoot(ExamScopeNode root) {
    if (root == _root) {
        return;
    }
    // Ticked and expanded ids are not pruned. Ids absent from the new tree have no row, but ticked
    // ones remain in selectedLeaves and in later reports.
    _root = std::move(root);
    for (ScopeTreeRow* row : _rowWidgets) {
        // The row and its widget are one object seen through two base classes, so deleting the
        // widget destroys both.
        delete row->widget();
    }
    _rowWidgets.clear();
    // The stretch that follows the rows goes too; _buildRows puts it back.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        // takeAt passes ownership of the item to the caller.
        delete item;
    }
    _buildRows();
    _redraw();
}

void ExamScopeTreeSelector::_buildRows() {
    _buildNode(_root, 0, nullptr);
    _rows->addStretch(1);
}

// Adds the node before its children, depth first, so the layout and _rowWidgets are in reading
// order. Rows are made for closed branches too; _redraw hides them.
void ExamScopeTreeSelector::_buildNode(const ExamScopeNode& node, int depth,
                                       ScopeTreeRow* parentRow) {
    ScopeTreeRow* row = nullptr;
    if (node.isLeaf()) {
        row = new LeafRow(*this, node, depth, parentRow);
    } else {
        row = new GroupRow(*this, node, depth, parentRow);
    }
    _rows->addWidget(row->widget());
    _rowWidgets.push_back(row);
    for (const ExamScopeNode& child : node.children()) {
        _buildNode(child, depth + 1, row);
    }
}

ExamScopeTreeSelector::CheckState
ExamScopeTreeSelector::_stateFor(const ExamScopeNode& node) const {
    // A group counts as checked as soon as one leaf below it is selected: with leaves a and b and
    // the selection [b] it is checked. A group with no leaves below it stays unchecked.
    if (node.isLeaf()) {
        return _selectedLeaves.contains(node.id()) ? CheckState::checked : CheckState::unchecked;
    }
    for (const QString& id : _leafIdsUnder(node)) {
        if (_selectedLeaves.contains(id)) {
            return CheckState::checked;
        }
    }
    return CheckState::unchecked;
}

QStringList ExamScopeTreeSelector::_leafIdsUnder(const ExamScopeNode& node) const {
    QStringList leaves;
    for (const QString& id : node.descendantIds()) {
        // Selection filtering tests the id, while row building tests node.isLeaf(). The two must
        // agree, or a row could be ticked whose id is dropped here and in _leafOnly.
        if (isLeafScopeId(id)) {
            leaves.append(id);
        }
    }
    return leaves;
}

// Keeps the first occurrence of each leaf id and the order given: [a, group, b, a] becomes [a, b].
// Whether an id exists in the current tree is not checked.
QStringList ExamScopeTreeSelector::_leafOnly(const QStringList& ids) {
    QStringList leaves;
    for (const QString& id : ids) {
        if (isLeafScopeId(id) && !leaves.contains(id)) {
            leaves.append(id);
        }
    }
    return leaves;
}

void ExamScopeTreeSelector::_toggleLeaf(const ExamScopeNode& node, std::optional<bool> value) {
    if (!node.isLeaf()) {
        return;
    }
    // Without a value the tick is flipped; with one it is set to that value.
    const bool tick = value.value_or(!_selectedLeaves.contains(node.id()));
    if (tick) {
        // A leaf already ticked keeps its place in the order and is not listed twice.
        if (!_selectedLeaves.contains(node.id())) {
            _selectedLeaves.append(node.id());
        }
    } else {
        _selectedLeaves.removeAll(node.id());
    }
    // Redrawn before the report, so the rows already show the new state when the handler runs.
    _redraw();
    _notify();
}

void ExamScopeTreeSelector::_toggleExpand(const QString& id) {
    // remove returns false when the id was not there, meaning the row was closed and is now
    // opened. Expansion is not reported to the handler.
    if (!_expanded.remove(id)) {
        _expanded.insert(id);
    }
    _redraw();
}

void ExamScopeTreeSelector::_notify() {
    if (_onChanged) {
        // A separate list is passed because the handler may call setSelectedIds, which replaces
        // _selectedLeaves while the call is still running.
        _onChanged(QStringList(_selectedLeaves));
    }
}

// Every row is refreshed, since one tick can change all the groups above it and one expansion can
// show or hide a whole branch.
void ExamScopeTreeSelector::_redraw() {
    for (ScopeTreeRow* row : _rowWidgets) {
        row->refresh();
        // Closing a group leaves the ids below it in _expanded, so opening it again brings its
        // inner groups back as they were.
        row->widget()->setVisible(row->isReachable());
    }
}

} // namespace veyra
