#pragma once

#include "data/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace veyra {

class ExamScopeDescendants;

// One node of the exam-scope tree: the root, a forensic category, a subfield or a practice scope
// (a leaf). Nodes are immutable values; a copy shares the node and its whole subtree, so trees
// are handed around freely and live as long as anybody still holds a node of them.
class ExamScopeNode {
public:
    ExamScopeNode(QString id, QString name, QList<ExamScopeNode> children = {});

    const QString& id() const { return _data->id; }
    const QString& name() const { return _data->name; }
    const QList<ExamScopeNode>& children() const { return _data->children; }
    bool isLeaf() const { return _data->children.isEmpty(); }

    // Every node below this one in depth-first pre-order (each child, then the child's own
    // descendants), produced while being walked; the node itself is not included.
    ExamScopeDescendants descendants() const;
    // The ids of descendants(), in the same order.
    QStringList descendantIds() const;

    // Same ids, names and children, recursively.
    friend bool operator==(const ExamScopeNode& a, const ExamScopeNode& b);

private:
    struct Data {
        QString id;
        QString name;
        QList<ExamScopeNode> children;
    };
    std::shared_ptr<const Data> _data;
};

// The lazy pre-order walk below one node. The walk holds the nodes it passes through, so an
// iterator stays valid even when the node it started from is gone.
class ExamScopeDescendants {
public:
    class Iterator {
    public:
        using value_type = ExamScopeNode;
        using difference_type = std::ptrdiff_t;
        using reference = const ExamScopeNode&;
        using pointer = const ExamScopeNode*;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        explicit Iterator(const ExamScopeNode& start);

        reference operator*() const;
        pointer operator->() const { return &**this; }
        Iterator& operator++();
        Iterator operator++(int);

        friend bool operator==(const Iterator& a, const Iterator& b);
        friend bool operator==(const Iterator& it, std::default_sentinel_t) {
            return it._path.empty();
        }

    private:
        // Each entry: a node whose children are being walked, and the position of the current
        // child among them. The current node is the last entry's current child.
        std::vector<std::pair<ExamScopeNode, qsizetype>> _path;
    };

    explicit ExamScopeDescendants(ExamScopeNode start) : _start(std::move(start)) {}

    Iterator begin() const { return Iterator(_start); }
    std::default_sentinel_t end() const { return {}; }

    // The whole walk at once.
    QList<ExamScopeNode> toList() const;

private:
    ExamScopeNode _start;
};

// The constant root used while no catalog is held: "catalog_root", "考试范围", no children.
const ExamScopeNode& examScopePlaceholderRoot();

// Builds the tree of a catalog payload's `forensic_categories` (absent, null or an array).
// Throws CatalogFormatError when that value, or any `subfields` or `practice_scopes` in it, is
// present, not null and not an array; nothing of the payload is kept then.
ExamScopeNode buildExamScopeRootFromCategories(const Json& categories);

// Queries over a given tree. The node search is depth-first pre-order from `root`, the root
// itself tested first; the earliest node with an id is the one every query sees.
std::optional<ExamScopeNode> findExamScopeNode(const ExamScopeNode& root, const QString& id);
std::optional<QString> findExamScopeTitle(const ExamScopeNode& root, const QString& id);
bool isLeafScopeId(const ExamScopeNode& root, const QString& id);

// A subfield: at least one child, and every child a leaf.
bool isSubfieldScopeNode(const ExamScopeNode& node);

// The ids of the subfield's children that are selected, in the order of the children; empty
// when the node is no subfield.
QStringList selectedLeafIdsUnderSubfield(const ExamScopeNode& node, const QStringList& selected);

// The subfields below `root` (never the root itself) with at least one selected child, in
// pre-order; the walk does not descend into a subfield.
QList<ExamScopeNode> collectSelectedSubfields(const ExamScopeNode& root,
                                              const QStringList& selected);

} // namespace veyra
