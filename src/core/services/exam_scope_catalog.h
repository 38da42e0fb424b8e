#pragma once

#include "data/catalog_format_error.h"
#include "data/exam_scope_tree.h"
#include "utils/safe_change_notifier_mixin.h"

#include <optional>

namespace veyra {

class AppContext;

// The process-wide holder of the current exam-scope tree, installed from the catalog payload at
// every login. Only clear() notifies (after the next frame); whoever installs a catalog reports
// that change itself.
class ExamScopeCatalog : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit ExamScopeCatalog(AppContext& context);

    static ExamScopeCatalog& instance();

    // Builds a new tree from the payload's `forensic_categories` and makes it the root at once.
    // Throws CatalogFormatError (and keeps the current root) when the payload is not an object
    // or holds a non-array list member.
    void setFromApiResponse(const Json& response);
    void clear();

    // A root with at least one category.
    bool hasCatalog() const;
    std::optional<ExamScopeNode> root() const { return _root; }
    // The root, or the placeholder root while no catalog is held.
    ExamScopeNode rootOrPlaceholder() const;

private:
    std::optional<ExamScopeNode> _root;
};

// Queries over the current catalog of the current context, read at the moment of the call.
ExamScopeNode examScopeRoot();
std::optional<QString> findExamScopeTitle(const QString& id);
bool isLeafScopeId(const QString& id);
QList<ExamScopeNode> collectSelectedSubfields(const QStringList& selected);
// isSubfieldScopeNode and selectedLeafIdsUnderSubfield look at the node alone and come from
// data/exam_scope_tree.h.

} // namespace veyra
