/*
 * Holds the scope tree built from the server's catalog and answers with a placeholder tree while
 * there is none; the free functions at the end run the tree searches on the current context's
 * instance.
 */
#include "services/exam_scope_catalog.h"

#include "services/app_context.h"

#include <nlohmann/json.hpp>

namespace veyra {

ExamScopeCatalog::ExamScopeCatalog(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()) {}

ExamScopeCatalog& ExamScopeCatalog::instance() {
    return AppContext::current().service<ExamScopeCatalog>();
}

void ExamScopeCatalog::setFromApiResponse(const Json& response) {
    if (!response.is_object()) {
        throw CatalogFormatError(QStringLiteral("response"));
    }
    // Passed as a null value when the response has no forensic_categories member, which leaves
    // that case to the builder.
    static const Json noCategories;
    const Json* categories = jsonMember(response, "forensic_categories");
    // Built completely before the one assignment, so a failure leaves the current tree.
    _root = buildExamScopeRootFromCategories(categories != nullptr ? *categories : noCategories);
}

// Unlike setFromApiResponse, which replaces the tree silently, this tells the listeners.
void ExamScopeCatalog::clear() {
    _root.reset();
    notifyListenersNextFrame();
}

bool ExamScopeCatalog::hasCatalog() const {
    // A tree that is only a leaf root counts as no catalog, although rootOrPlaceholder still
    // returns it.
    return _root && !_root->isLeaf();
}

ExamScopeNode ExamScopeCatalog::rootOrPlaceholder() const {
    return _root ? *_root : examScopePlaceholderRoot();
}

ExamScopeNode examScopeRoot() {
    return ExamScopeCatalog::instance().rootOrPlaceholder();
}

std::optional<QString> findExamScopeTitle(const QString& id) {
    return findExamScopeTitle(examScopeRoot(), id);
}

bool isLeafScopeId(const QString& id) {
    return isLeafScopeId(examScopeRoot(), id);
}

QList<ExamScopeNode> collectSelectedSubfields(const QStringList& selected) {
    return collectSelectedSubfields(examScopeRoot(), selected);
}

} // namespace veyra
