#pragma once

#include "data/exam_scope_tree.h"

#include <QScrollArea>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace veyra {

class ScopeTreeRow;

// The exam-scope tree with a check box on every row. Only practice scopes (leaves) can be
// ticked; a group shows as ticked while any leaf below it is. Every change is reported with a
// fresh list of the ticked leaf ids in the order they were ticked; the selector never stores
// anything itself.
//
// Rows are built once per tree and then only updated, so the keyboard focus stays where it is
// while the user ticks and expands.
class ExamScopeTreeSelector : public QScrollArea {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const QStringList&)>;

    ExamScopeTreeSelector(ExamScopeNode root, const QStringList& selectedIds,
                          ChangeHandler onChanged, QWidget* parent = nullptr);
    ~ExamScopeTreeSelector() override;

    // The parent hands over a new selection: the ticks follow it (leaves only); what is
    // expanded stays.
    void setSelectedIds(const QStringList& selectedIds);
    // The parent hands over a new tree: its rows are shown; what is ticked and what is expanded
    // stay as they are.
    void setRoot(ExamScopeNode root);

    QStringList selectedLeaves() const { return _selectedLeaves; }
    bool isExpanded(const QString& id) const { return _expanded.contains(id); }

private:
    friend class ScopeTreeRow;

    enum class CheckState { checked, unchecked };

    void _buildRows();
    void _buildNode(const ExamScopeNode& node, int depth, ScopeTreeRow* parentRow);
    CheckState _stateFor(const ExamScopeNode& node) const;
    QStringList _leafIdsUnder(const ExamScopeNode& node) const;
    static QStringList _leafOnly(const QStringList& ids);
    void _toggleLeaf(const ExamScopeNode& node, std::optional<bool> value = std::nullopt);
    void _toggleExpand(const QString& id);
    void _notify();
    void _redraw();

    ExamScopeNode _root;
    ChangeHandler _onChanged;
    QSet<QString> _expanded;
    QStringList _selectedLeaves;
    QVBoxLayout* _rows;
    std::vector<ScopeTreeRow*> _rowWidgets;
};

} // namespace veyra
