/*
 * Turns the parsed category list into an immutable tree under a fixed root and answers lookups and
 * selection queries over it. Building runs top down from category to subfield to scope: list
 * elements that are not objects are skipped, while a list of the wrong type throws and abandons
 * the whole build. Lookups by id use the lazy pre-order iterator, which keeps its own stack of
 * parents, whereas collecting selected subfields recurses over the children directly. Nodes share
 * their data through a pointer to const, so copies are cheap and no query changes a tree.
 */
#include "data/exam_scope_tree.h"

#include "data/catalog_format_error.h"

#include <QSet>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

const QString rootId = QStringLiteral("catalog_root");
const QString rootName = QStringLiteral("考试范围");
const QString unnamedCategory = QStringLiteral("未命名类别");
const QString unnamedSubfield = QStringLiteral("未命名分领域");

// A list member: absent or null is no list; anything else but an array refuses the catalog.
const Json* listMember(const Json& object, std::string_view key, const QString& path) {
    const Json* value = jsonMember(object, key);
    if (value != nullptr && !value->is_array()) {
        throw CatalogFormatError(path);
    }
    return value;
}

// Only an absent or null name takes the fallback: an empty string stays an empty name, and a
// number becomes its text.
QString nameOr(const Json& object, const QString& fallback) {
    const Json* name = jsonMember(object, "name");
    return name == nullptr ? fallback : jsonTextForm(*name);
}

// The text of a required member: absent, null and empty text all count as missing.
std::optional<QString> requiredText(const Json& object, std::string_view key) {
    const Json* value = jsonMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    QString text = jsonTextForm(*value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// Scopes without a usable id or name are dropped silently. A subfield may so end up with no
// children, and the queries then treat it as a leaf.
QList<ExamScopeNode> buildLeaves(const Json* scopes) {
    QList<ExamScopeNode> leaves;
    if (scopes == nullptr) {
        return leaves;
    }
    for (const Json& scope : *scopes) {
        if (!scope.is_object()) {
            continue;
        }
        std::optional<QString> id = requiredText(scope, "id");
        std::optional<QString> name = requiredText(scope, "name");
        if (id && name) {
            leaves.append(ExamScopeNode(std::move(*id), std::move(*name)));
        }
    }
    return leaves;
}

ExamScopeNode buildSubfield(const Json& subfield, const QString& categoryPath, size_t i, size_t j) {
    QString name = nameOr(subfield, unnamedSubfield);
    const QString path = categoryPath + QStringLiteral(".subfields[%1]").arg(j);
    const Json* scopes =
        listMember(subfield, "practice_scopes", path + QStringLiteral(".practice_scopes"));
    // The id comes from the positions, so element 1 of category 0 becomes "field_0_1"; scopes keep
    // the ids of the payload.
    return ExamScopeNode(QStringLiteral("field_%1_%2").arg(i).arg(j), std::move(name),
                         buildLeaves(scopes));
}

ExamScopeNode buildCategory(const Json& category, size_t i) {
    // The name is read before the subfields, as the payload's order of meaning goes.
    QString name = nameOr(category, unnamedCategory);
    const QString path = QStringLiteral("forensic_categories[%1]").arg(i);
    const Json* subfields = listMember(category, "subfields", path + QStringLiteral(".subfields"));
    QList<ExamScopeNode> children;
    if (subfields != nullptr) {
        // Positions count every element, so dropping a malformed one never renames the others.
        for (size_t j = 0; j < subfields->size(); ++j) {
            const Json& subfield = (*subfields)[j];
            if (subfield.is_object()) {
                children.append(buildSubfield(subfield, path, i, j));
            }
        }
    }
    return ExamScopeNode(QStringLiteral("category_%1").arg(i), std::move(name),
                         std::move(children));
}

// Adds a subfield at its first selected child and stops there, so several selected children still
// give one entry. A leaf runs through the last loop without adding anything.
void collectSubfieldsInto(const ExamScopeNode& node, const QSet<QString>& selected,
                          QList<ExamScopeNode>& result) {
    if (isSubfieldScopeNode(node)) {
        for (const ExamScopeNode& child : node.children()) {
            if (selected.contains(child.id())) {
                result.append(node);
                break;
            }
        }
        return;
    }
    for (const ExamScopeNode& child : node.children()) {
        collectSubfieldsInto(child, selected, result);
    }
}

} // namespace

ExamScopeNode::ExamScopeNode(QString id, QString name, QList<ExamScopeNode> children)
    : _data(
          std::make_shared<const Data>(Data{std::move(id), std::move(name), std::move(children)})) {
}

ExamScopeDescendants ExamScopeNode::descendants() const {
    return ExamScopeDescendants(*this);
}

QStringList ExamScopeNode::descendantIds() const {
    QStringList ids;
    for (const ExamScopeNode& node : descendants()) {
        ids.append(node.id());
    }
    return ids;
}

// Copies share one data block, so the pointer test settles them at once. Separately built nodes
// are compared through their child lists, which come back to this operator for the children.
bool operator==(const ExamScopeNode& a, const ExamScopeNode& b) {
    if (a._data == b._data) {
        return true;
    }
    return a.id() == b.id() && a.name() == b.name() && a.children() == b.children();
}

// A leaf leaves the path empty, which already equals the end sentinel, so its walk yields nothing.
ExamScopeDescendants::Iterator::Iterator(const ExamScopeNode& start) {
    if (!start.isLeaf()) {
        _path.emplace_back(start, 0);
    }
}

// Needs a path that is not empty, so it must not be called at the end. The reference points into
// the parent's child list, which the path entry keeps alive.
ExamScopeDescendants::Iterator::reference ExamScopeDescendants::Iterator::operator*() const {
    const auto& [parent, index] = _path.back();
    return parent.children()[index];
}

// Goes down into the current node if it has children, else on to the next sibling, dropping each
// parent whose children are used up. With A (leaves a1, a2) and B under the start, the walk gives
// A, a1, a2, B: after a2 the index in A reaches 2, A is popped and the start's index moves from 0
// to 1.
ExamScopeDescendants::Iterator& ExamScopeDescendants::Iterator::operator++() {
    const ExamScopeNode current = **this;
    if (!current.isLeaf()) {
        _path.emplace_back(current, 0);
        return *this;
    }
    while (!_path.empty()) {
        auto& [parent, index] = _path.back();
        if (++index < parent.children().size()) {
            break;
        }
        _path.pop_back();
    }
    return *this;
}

ExamScopeDescendants::Iterator ExamScopeDescendants::Iterator::operator++(int) {
    Iterator before = *this;
    ++*this;
    return before;
}

// Compares the child lists by address, so iterators match only within the same shared nodes, not
// across equal trees built separately. Two iterators at the end have empty paths and are equal.
bool operator==(const ExamScopeDescendants::Iterator& a, const ExamScopeDescendants::Iterator& b) {
    if (a._path.size() != b._path.size()) {
        return false;
    }
    for (size_t k = 0; k < a._path.size(); ++k) {
        if (&a._path[k].first.children() != &b._path[k].first.children() ||
            a._path[k].second != b._path[k].second) {
            return false;
        }
    }
    return true;
}

QList<ExamScopeNode> ExamScopeDescendants::toList() const {
    QList<ExamScopeNode> nodes;
    for (const ExamScopeNode& node : *this) {
        nodes.append(node);
    }
    return nodes;
}

const ExamScopeNode& examScopePlaceholderRoot() {
    static const ExamScopeNode placeholder(rootId, rootName);
    return placeholder;
}

// Null or an empty array gives a root equal to the placeholder. Ids count skipped elements too: if
// element 1 is not an object, element 2 is still "category_2".
ExamScopeNode buildExamScopeRootFromCategories(const Json& categories) {
    QList<ExamScopeNode> children;
    if (!categories.is_null()) {
        if (!categories.is_array()) {
            throw CatalogFormatError(QStringLiteral("forensic_categories"));
        }
        for (size_t i = 0; i < categories.size(); ++i) {
            const Json& category = categories[i];
            if (category.is_object()) {
                children.append(buildCategory(category, i));
            }
        }
    }
    return ExamScopeNode(rootId, rootName, std::move(children));
}

// The root is tested apart because descendants() leaves it out. The result shares its subtree and
// stays usable after `root` is gone.
std::optional<ExamScopeNode> findExamScopeNode(const ExamScopeNode& root, const QString& id) {
    if (root.id() == id) {
        return root;
    }
    for (const ExamScopeNode& node : root.descendants()) {
        if (node.id() == id) {
            return node;
        }
    }
    return std::nullopt;
}

std::optional<QString> findExamScopeTitle(const ExamScopeNode& root, const QString& id) {
    const std::optional<ExamScopeNode> node = findExamScopeNode(root, id);
    if (!node) {
        return std::nullopt;
    }
    return node->name();
}

// An unknown id gives false, just as a node with children does. A root without children counts as
// a leaf.
bool isLeafScopeId(const ExamScopeNode& root, const QString& id) {
    const std::optional<ExamScopeNode> node = findExamScopeNode(root, id);
    return node && node->isLeaf();
}

// Only the shape is tested, not the depth: a category whose subfields all came out empty passes as
// well.
bool isSubfieldScopeNode(const ExamScopeNode& node) {
    if (node.isLeaf()) {
        return false;
    }
    for (const ExamScopeNode& child : node.children()) {
        if (!child.isLeaf()) {
            return false;
        }
    }
    return true;
}

// Selected ids that are not among the children are ignored: children a, b, a with the selection b,
// x, a give a, b.
QStringList selectedLeafIdsUnderSubfield(const ExamScopeNode& node, const QStringList& selected) {
    QStringList ids;
    if (!isSubfieldScopeNode(node)) {
        return ids;
    }
    const QSet<QString> chosen(selected.begin(), selected.end());
    for (const ExamScopeNode& child : node.children()) {
        // Two children may share an id; the result is a set.
        if (chosen.contains(child.id()) && !ids.contains(child.id())) {
            ids.append(child.id());
        }
    }
    return ids;
}

// Starts at the children, so a root that itself has the shape of a subfield is not returned; its
// children are then leaves and the result is empty.
QList<ExamScopeNode> collectSelectedSubfields(const ExamScopeNode& root,
                                              const QStringList& selected) {
    QList<ExamScopeNode> result;
    const QSet<QString> chosen(selected.begin(), selected.end());
    for (const ExamScopeNode& child : root.children()) {
        collectSubfieldsInto(child, chosen, result);
    }
    return result;
}

} // namespace veyra
