// A catalog response → the exam-scope tree → its queries. The whole document stands for the
// response; its `forensic_categories` is what the catalog service builds the tree from.
#include "data/catalog_format_error.h"
#include "data/exam_scope_tree.h"
#include "fuzz_check.h"
#include "services/json_post.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// Takes the list from one walk as the reference and puts each node's id to the queries. The walk
// leaves out the root, which is why the root has checks of its own.
void checkTree(const ExamScopeNode& root) {
    VEYRA_FUZZ_CHECK(root.id() == u"catalog_root", "the root is the catalog root");
    const QList<ExamScopeNode> nodes = root.descendants().toList();
    VEYRA_FUZZ_CHECK(root.descendantIds().size() == nodes.size(), "ids follow the walk");
    QStringList leafIds;
    QSet<QString> seen;
    for (const ExamScopeNode& node : nodes) {
        const std::optional<ExamScopeNode> found = findExamScopeNode(root, node.id());
        VEYRA_FUZZ_CHECK(found.has_value(), "every node is found by its id");
        // Ids may repeat in a catalog. Of two nodes with the same id, both must be findable, but
        // only the earlier is compared, since a search for the later one returns the earlier.
        if (!seen.contains(node.id())) {
            // The earliest node with an id in pre-order is the one every query sees.
            VEYRA_FUZZ_CHECK(*found == node, "the search finds the first node with the id");
            VEYRA_FUZZ_CHECK(findExamScopeTitle(root, node.id()) == node.name(),
                             "the title is the first node's name");
            VEYRA_FUZZ_CHECK(isLeafScopeId(root, node.id()) == node.isLeaf(),
                             "leaf ids are the first node's leaf state");
            seen.insert(node.id());
        }
        if (node.isLeaf()) {
            leafIds.append(node.id());
        }
        // leafIds holds the leaves met so far, this node included, and is complete only after the
        // loop. A repeated leaf id is appended each time, yet must come out once.
        const QStringList under = selectedLeafIdsUnderSubfield(node, leafIds);
        VEYRA_FUZZ_CHECK(isSubfieldScopeNode(node) || under.isEmpty(),
                         "only a subfield has selected leaves under it");
        for (const QString& id : under) {
            VEYRA_FUZZ_CHECK(under.count(id) == 1, "selected leaves are a set");
        }
    }
    const QList<ExamScopeNode> subfields = collectSelectedSubfields(root, leafIds);
    for (const ExamScopeNode& subfield : subfields) {
        VEYRA_FUZZ_CHECK(isSubfieldScopeNode(subfield), "only subfields are collected");
        VEYRA_FUZZ_CHECK(!(subfield == root), "the root is never collected");
    }
    VEYRA_FUZZ_CHECK(collectSelectedSubfields(root, {}).isEmpty(),
                     "nothing selected collects nothing");
    // An implication in one direction: a root that counts as a leaf must have no descendants.
    VEYRA_FUZZ_CHECK(!isLeafScopeId(root, QStringLiteral("catalog_root")) || nodes.isEmpty(),
                     "the root is a leaf only when it has no children");
}

} // namespace

namespace {

void fuzzOne(const uint8_t* data, size_t size) {
    const JsonPostResult decoded = decodeJsonObjectBody(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (decoded.failure) {
        return;
    }
    const Json& response = decoded.object;
    // Stands in as a JSON null when the response lacks the member, so the builder meets that case
    // too.
    static const Json noCategories;
    const Json* member = jsonMember(response, "forensic_categories");
    // The second round hands over the whole response, so the builder also gets objects of other
    // shapes without the input having to spell the member's name.
    for (const Json* categories : {member != nullptr ? member : &noCategories, &response}) {
        // A CatalogFormatError is an accepted outcome, and catching it inside the loop lets the
        // second round run after a refusal. Any other exception leaves the worker thread and ends
        // the process; a failed check aborts, so it cannot be caught here.
        try {
            checkTree(buildExamScopeRootFromCategories(*categories));
        } catch (const CatalogFormatError& refused) {
            VEYRA_FUZZ_CHECK(!refused.path().isEmpty(), "a refusal names the wrong member");
            VEYRA_FUZZ_CHECK(refused.message() == QString::fromUtf8(refused.what()),
                             "the message is what()");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    // Refused inputs return 0 as well, so libFuzzer may keep them in its corpus.
    return 0;
}
