/*
 * Exercises the catalog service that holds the current exam scope tree, together with the free
 * functions that query it without being given a tree. Each test creates a TestAppContext before it
 * asks for ExamScopeCatalog::instance(), because the instance belongs to the context. Loading a
 * response replaces the tree silently, a malformed one leaves it untouched, and clear() drops it
 * and notifies once the frame is flushed.
 */
#include "services/exam_scope_catalog.h"
#include "support/change_counter.h"
#include "support/test_app_context.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::CatalogFormatError;
using veyra::ExamScopeCatalog;
using veyra::Json;
using veyra::test::ChangeCounter;
using veyra::test::TestAppContext;

namespace {

const char* const sampleResponse = R"({
    "valid": true,
    "forensic_categories": [
        {"name": "法医类", "subfields": [
            {"name": "法医病理", "practice_scopes": [{"id": "101", "name": "死亡原因"}]}]}]})";

TEST(ExamScopeCatalog, InstallsACatalogWithoutNotifying) {
    TestAppContext test;
    ExamScopeCatalog& catalog = ExamScopeCatalog::instance();
    ChangeCounter changes(catalog);
    EXPECT_FALSE(catalog.hasCatalog());
    EXPECT_EQ(catalog.root(), std::nullopt);

    catalog.setFromApiResponse(Json::parse(sampleResponse));
    // Notifications arrive only with the frame, so a count of 0 would prove nothing without this
    // flush.
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(catalog.hasCatalog());
    ASSERT_TRUE(catalog.root().has_value());
    // The ids of the category and the subfield come from their positions; only the leaf id 101 is
    // taken from the payload.
    EXPECT_EQ(catalog.root()->descendantIds(), (QStringList{"category_0", "field_0_0", "101"}));
    EXPECT_EQ(veyra::examScopeRoot(), *catalog.root());
    EXPECT_EQ(veyra::findExamScopeTitle("101"), QStringLiteral("死亡原因"));
    EXPECT_TRUE(veyra::isLeafScopeId("101"));
    // The root has children here, so it is no leaf; after clear() the same id does count as one.
    EXPECT_FALSE(veyra::isLeafScopeId("catalog_root"));
    ASSERT_EQ(veyra::collectSelectedSubfields({"101"}).size(), 1);
    EXPECT_EQ(veyra::collectSelectedSubfields({"101"})[0].id(), QStringLiteral("field_0_0"));
}

TEST(ExamScopeCatalog, APayloadWithoutCategoriesHoldsARootButNoCatalog) {
    TestAppContext test;
    ExamScopeCatalog& catalog = ExamScopeCatalog::instance();
    for (const char* payload :
         {R"({})", R"({"forensic_categories": null})", R"({"forensic_categories": []})",
          R"({"forensic_categories": [1, "x", null]})"}) {
        // Loading a full tree first shows that the empty payload replaces it instead of leaving
        // the old one in place.
        catalog.setFromApiResponse(Json::parse(sampleResponse));
        catalog.setFromApiResponse(Json::parse(payload));
        ASSERT_TRUE(catalog.root().has_value()) << payload;
        EXPECT_TRUE(catalog.root()->isLeaf()) << payload;
        // A root alone is not a catalog: [1, "x", null] has three items, but none becomes a
        // category.
        EXPECT_FALSE(catalog.hasCatalog()) << payload;
    }
}

TEST(ExamScopeCatalog, AFormatErrorKeepsTheCurrentTree) {
    TestAppContext test;
    ExamScopeCatalog& catalog = ExamScopeCatalog::instance();
    catalog.setFromApiResponse(Json::parse(sampleResponse));
    // This copy shares its child list with the catalog's tree, which makes the address comparison
    // below meaningful.
    const veyra::ExamScopeNode before = *catalog.root();
    for (const char* payload :
         {R"({"forensic_categories": {"name": "A"}})", R"({"forensic_categories": "[]"})",
          R"({"forensic_categories": [{"name": "B"}, {"subfields": 3}]})", R"([])"}) {
        EXPECT_THROW(catalog.setFromApiResponse(Json::parse(payload)), CatalogFormatError)
            << payload;
        ASSERT_TRUE(catalog.root().has_value());
        EXPECT_EQ(&catalog.root()->children(), &before.children()) << "the very same tree";
    }
}

TEST(ExamScopeCatalog, ClearDropsTheTreeAndNotifiesAfterTheFrameOncePerCall) {
    TestAppContext test;
    ExamScopeCatalog& catalog = ExamScopeCatalog::instance();
    catalog.setFromApiResponse(Json::parse(sampleResponse));
    ChangeCounter changes(catalog);
    catalog.clear();
    // The catalog is already empty here, yet this call still notifies, hence the count of 2 after
    // a single flush.
    catalog.clear();
    EXPECT_EQ(changes.count(), 0) << "never at once";
    EXPECT_EQ(catalog.root(), std::nullopt);
    EXPECT_FALSE(catalog.hasCatalog());
    test.flushFrame();
    EXPECT_EQ(changes.count(), 2);

    // With no tree held, the free queries fall back to the placeholder root, which knows only its
    // own id.
    EXPECT_EQ(veyra::examScopeRoot(), veyra::examScopePlaceholderRoot());
    EXPECT_TRUE(veyra::isLeafScopeId("catalog_root"));
    EXPECT_FALSE(veyra::isLeafScopeId("101"));
    EXPECT_EQ(veyra::findExamScopeTitle("catalog_root"), QStringLiteral("考试范围"));
    EXPECT_EQ(veyra::findExamScopeTitle("101"), std::nullopt);
    EXPECT_TRUE(veyra::collectSelectedSubfields({"101", "catalog_root"}).isEmpty());
}

TEST(ExamScopeCatalog, EachContextHasItsOwnCatalog) {
    TestAppContext first;
    ExamScopeCatalog& firstCatalog = ExamScopeCatalog::instance();
    firstCatalog.setFromApiResponse(Json::parse(sampleResponse));
    EXPECT_EQ(&ExamScopeCatalog::instance(), &first.context().service<ExamScopeCatalog>());
    {
        // The newer context takes over instance() while it lives, and the free queries follow it
        // to its empty catalog.
        TestAppContext second;
        EXPECT_NE(&ExamScopeCatalog::instance(), &firstCatalog);
        EXPECT_FALSE(veyra::isLeafScopeId("101"));
    }
}

} // namespace
