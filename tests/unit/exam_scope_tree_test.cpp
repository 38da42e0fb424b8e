/*
 * Covers building the exam scope tree from JSON categories, walking it and querying it. The build
 * tests turn a tree into one line of text with render() and compare that; the query tests build
 * small trees and look ids up in them. The tree has a root, categories, subfields and practice
 * scopes, but the queries go by shape: a node without children is a leaf, and a node whose
 * children are all leaves acts as a subfield. Where an id occurs twice, the first in pre-order
 * decides title and leaf lookups.
 */
#include "data/catalog_format_error.h"
#include "data/exam_scope_tree.h"

#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>

using veyra::CatalogFormatError;
using veyra::ExamScopeNode;
using veyra::Json;

namespace {

// "id:name" and, for a node with children, "[child,child]".
QString render(const ExamScopeNode& node) {
    QString text = node.id() + u':' + node.name();
    // A leaf gets no brackets, so a group whose list was empty reads the same as one that had no
    // list.
    if (!node.isLeaf()) {
        QStringList children;
        for (const ExamScopeNode& child : node.children()) {
            children.append(render(child));
        }
        text += u'[' + children.join(u',') + u']';
    }
    return text;
}

// Takes the bare list of categories, not the response object around it.
ExamScopeNode build(const char* categoriesJson) {
    return veyra::buildExamScopeRootFromCategories(Json::parse(categoriesJson));
}

// Two categories: the first with two subfields of leaves, the second with one.
ExamScopeNode sampleTree() {
    return build(R"([
        {"name": "法医类", "subfields": [
            {"name": "法医病理", "practice_scopes": [{"id": "101", "name": "死亡原因"},
                                                    {"id": "102", "name": "死亡方式"}]},
            {"name": "法医临床", "practice_scopes": [{"id": "201", "name": "损伤程度"}]}]},
        {"name": "物证类", "subfields": [
            {"name": "文书", "practice_scopes": [{"id": "301", "name": "笔迹"}]}]}
    ])");
}

// One row of the build table: `tree` is in render()'s notation and `what` is printed when the row
// fails.
struct BuildCase {
    const char* what;
    const char* categories;
    const char* tree;
};

class BuildExamScopeRoot : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildExamScopeRoot, BuildsTheExpectedTree) {
    const BuildCase& c = GetParam();
    EXPECT_EQ(render(build(c.categories)), QString::fromUtf8(c.tree)) << c.what;
}

// Positions are those in the JSON array, so in A, 5, B the skipped 5 still uses up index 1 and B
// becomes category_2. Missing names are treated differently by level: a category or subfield gets
// a fallback name, while a practice scope without a usable id or name is dropped. Only empty text
// counts as unusable there, so the id " " is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildExamScopeRoot,
    ::testing::Values(
        BuildCase{"null means no categories", "null", "catalog_root:考试范围"},
        BuildCase{"an empty array", "[]", "catalog_root:考试范围"},
        BuildCase{"positions count skipped categories", R"([{"name":"A"}, 5, {"name":"B"}])",
                  "catalog_root:考试范围[category_0:A,category_2:B]"},
        BuildCase{"positions count skipped subfields",
                  R"([[], {"name":"A","subfields":["x",{"name":"S"},null,{"name":"T"}]}])",
                  "catalog_root:考试范围[category_1:A[field_1_1:S,field_1_3:T]]"},
        BuildCase{"fallback names for absent and null, the empty name kept",
                  R"([{"subfields":[{"name":null},{"name":""}]}, {"name":null}, {"name":""}])",
                  "catalog_root:考试范围[category_0:未命名类别[field_0_0:未命名分领域,field_0_1:],"
                  "category_1:未命名类别,category_2:]"},
        BuildCase{"names and ids converted to text, never trimmed",
                  R"([{"name":7,"subfields":[{"name":true,"practice_scopes":[
                        {"id":42,"name":" 名 "},{"id":" ","name":false},{"id":1.5,"name":-3}]}]}])",
                  "catalog_root:考试范围[category_0:7[field_0_0:true[42: 名 , :false,1.5:-3]]]"},
        BuildCase{"unusable practice scopes are dropped, their subfield stays as a leaf",
                  R"([{"name":"A","subfields":[{"name":"S","practice_scopes":[
                        {"id":"","name":"x"},{"id":"1","name":""},{"id":null,"name":"x"},
                        {"name":"x"},{"id":"2"},"3",[{"id":"4","name":"y"}]]}]}])",
                  "catalog_root:考试范围[category_0:A[field_0_0:S]]"},
        BuildCase{"unknown keys, the ids of categories and subfields are ignored",
                  R"([{"id":99,"name":"A","extra":{},"subfields":[{"id":"s","name":"S",
                        "practice_scopes":[{"id":"7","name":"P","code":"c"}]}]}])",
                  "catalog_root:考试范围[category_0:A[field_0_0:S[7:P]]]"},
        BuildCase{
            "the same practice scope under two subfields is kept twice",
            R"([{"name":"A","subfields":[
                        {"name":"S","practice_scopes":[{"id":"1","name":"first"}]},
                        {"name":"T","practice_scopes":[{"id":"1","name":"second"}]}]}])",
            "catalog_root:考试范围[category_0:A[field_0_0:S[1:first],field_0_1:T[1:second]]]"}));

TEST(BuildExamScopeRootErrors, ANonArrayListAnywhereRefusesTheWholeCatalog) {
    // Null stands for an empty list, but any other non-array, even false, is refused. In the third
    // payload the valid category A does not save the catalog from the bad list in B.
    const char* const payloads[] = {
        R"("categories")",
        R"({"name":"A"})",
        R"([{"name":"A","subfields":[]}, {"name":"B","subfields":{"name":"S"}}])",
        R"([{"name":"A","subfields":[{"name":"S","practice_scopes":"101"}]}])",
        R"([{"name":"A","subfields":[{"name":"S","practice_scopes":5}]}])",
        R"([{"name":"A","subfields":false}])",
    };
    for (const char* payload : payloads) {
        EXPECT_THROW(build(payload), CatalogFormatError) << payload;
    }
    try {
        // The path uses raw array positions too: the skipped 1 is item 0, so the category is [1],
        // and the harmless {} puts the faulty subfield at [1].
        build(R"([1, {"name":"A","subfields":[{}, {"practice_scopes":{}}]}])");
        FAIL() << "expected a format error";
    } catch (const CatalogFormatError& error) {
        EXPECT_EQ(error.path(),
                  QStringLiteral("forensic_categories[1].subfields[1].practice_scopes"));
        EXPECT_EQ(error.message(), QStringLiteral("考试范围数据格式异常"));
    }
}

TEST(ExamScopeNode, DescendantsArePreOrderAndOutliveTheirStart) {
    const ExamScopeNode root = sampleTree();
    // The start node itself is left out of its descendants.
    EXPECT_EQ(root.descendantIds(),
              (QStringList{"category_0", "field_0_0", "101", "102", "field_0_1", "201",
                           "category_1", "field_1_0", "301"}));
    EXPECT_EQ(root.children()[0].descendantIds(),
              (QStringList{"field_0_0", "101", "102", "field_0_1", "201"}));
    EXPECT_TRUE(root.children()[0].children()[1].children()[0].descendantIds().isEmpty());

    // Held by pointer so that the root can be destroyed while an iterator into its tree is still
    // in use.
    auto walk = std::make_unique<ExamScopeNode>(build(
        R"([{"name":"A","subfields":[{"name":"S","practice_scopes":[{"id":"1","name":"x"}]}]}])"));
    auto it = walk->descendants().begin();
    walk.reset();
    // The walk began at category_0; these two steps pass field_0_0 and reach the leaf 1, all after
    // the root is gone.
    ++it;
    ++it;
    EXPECT_EQ(it->id(), QStringLiteral("1")) << "the walk keeps its nodes alive";
    ++it;
    EXPECT_TRUE(it == std::default_sentinel);

    static_assert(std::forward_iterator<veyra::ExamScopeDescendants::Iterator>);
    const auto descendants = root.descendants();
    // A forward iterator must allow several passes, so advancing a fresh one by the same distance
    // has to give an equal position.
    const auto second = std::next(descendants.begin());
    EXPECT_TRUE(second == std::next(descendants.begin()));
    EXPECT_FALSE(second == descendants.begin());
    // 2 categories, 3 subfields and 4 practice scopes.
    EXPECT_EQ(descendants.toList().size(), 9);
}

TEST(ExamScopeNode, CopiesShareTheTreeAndCompareByContent) {
    const ExamScopeNode root = sampleTree();
    const ExamScopeNode copy = root;
    // Equal addresses show that copying a node does not copy its children.
    EXPECT_EQ(&copy.children(), &root.children());
    // This tree is built separately, so equality here has to come from the content.
    EXPECT_EQ(sampleTree(), root);
    EXPECT_FALSE(ExamScopeNode("a", "x") == ExamScopeNode("a", "y"));
}

TEST(ExamScopeQueries, SearchIsPreOrderWithTheRootFirst) {
    // A leaf that reuses the root's id and one that reuses a later category's id.
    const ExamScopeNode root = build(R"([
        {"name":"A","subfields":[{"name":"S","practice_scopes":[
            {"id":"catalog_root","name":"imposter"},{"id":"category_1","name":"leaf first"}]}]},
        {"name":"B","subfields":[{"name":"T","practice_scopes":[{"id":"9","name":"nine"}]}]}])");
    EXPECT_EQ(veyra::findExamScopeTitle(root, "catalog_root"), QStringLiteral("考试范围"));
    // Were the imposter leaf found first, this would be true.
    EXPECT_FALSE(veyra::isLeafScopeId(root, "catalog_root"));
    // The walk goes down through category_0 to its leaves before it reaches the second category,
    // so the leaf with the borrowed id wins, although category B has children.
    EXPECT_EQ(veyra::findExamScopeTitle(root, "category_1"), QStringLiteral("leaf first"));
    EXPECT_TRUE(veyra::isLeafScopeId(root, "category_1"));
    EXPECT_EQ(veyra::findExamScopeTitle(root, "9"), QStringLiteral("nine"));
    EXPECT_FALSE(veyra::isLeafScopeId(root, "field_0_0"));
    EXPECT_EQ(veyra::findExamScopeTitle(root, "field_0_0"), QStringLiteral("S"));
    EXPECT_EQ(veyra::findExamScopeTitle(root, "Field_0_0"), std::nullopt) << "case-sensitive";
    EXPECT_EQ(veyra::findExamScopeTitle(root, "9 "), std::nullopt) << "whole text";
    // An unknown id gives the same false as a node with children, so false alone does not prove
    // that the id exists.
    EXPECT_FALSE(veyra::isLeafScopeId(root, "nowhere"));
}

TEST(ExamScopeQueries, ThePlaceholderRootAnswersOnlyForItself) {
    const ExamScopeNode& placeholder = veyra::examScopePlaceholderRoot();
    EXPECT_EQ(render(placeholder), QStringLiteral("catalog_root:考试范围"));
    EXPECT_TRUE(veyra::isLeafScopeId(placeholder, "catalog_root"));
    EXPECT_FALSE(veyra::isLeafScopeId(placeholder, "101"));
    EXPECT_EQ(veyra::findExamScopeTitle(placeholder, "101"), std::nullopt);
    // The root is a selected leaf here, but no subfield encloses it.
    EXPECT_TRUE(veyra::collectSelectedSubfields(placeholder, {"catalog_root"}).isEmpty());
}

TEST(ExamScopeQueries, EmptyGroupsAreLeavesAndAllLeafCategoriesAreSubfields) {
    const ExamScopeNode root = build(R"([
        {"name":"empty","subfields":[]},
        {"name":"flat","subfields":[{"name":"S","practice_scopes":[{"id":"","name":"x"}]},
                                    {"name":"T"}]}])");
    EXPECT_TRUE(veyra::isLeafScopeId(root, "category_0"));
    // Its only practice scope has an empty id and was dropped, which leaves the subfield
    // childless.
    EXPECT_TRUE(veyra::isLeafScopeId(root, "field_1_0"));
    const ExamScopeNode flat = root.children()[1];
    // S and T are both leaves, so their category passes for a subfield and their ids are
    // selectable like those of practice scopes.
    EXPECT_TRUE(veyra::isSubfieldScopeNode(flat));
    EXPECT_FALSE(veyra::isSubfieldScopeNode(root.children()[0])) << "no children";
    EXPECT_EQ(veyra::selectedLeafIdsUnderSubfield(flat, {"field_1_1", "category_0"}),
              QStringList{"field_1_1"});
    // field_1_0 brings in its parent, category_1. The parent of category_0 is the root, which is
    // no subfield because category_1 has children.
    const QList<ExamScopeNode> subfields =
        veyra::collectSelectedSubfields(root, {"category_0", "field_1_0"});
    ASSERT_EQ(subfields.size(), 1) << "a selected leaf category has no subfield around it";
    EXPECT_EQ(subfields[0].id(), QStringLiteral("category_1"));
}

TEST(ExamScopeQueries, SelectionGroupsBySubfieldInTreeOrder) {
    const ExamScopeNode root = sampleTree();
    const ExamScopeNode pathology = root.children()[0].children()[0];
    // The selection lists 102 before 101, and 301 lies under another subfield, so it is left out.
    EXPECT_EQ(veyra::selectedLeafIdsUnderSubfield(pathology, {"102", "301", "101"}),
              (QStringList{"101", "102"}))
        << "in the order of the children";
    EXPECT_TRUE(veyra::selectedLeafIdsUnderSubfield(root.children()[0], {"101", "201"}).isEmpty())
        << "a category is no subfield";
    // A leaf has no children to match, so even its own selected id is not returned.
    EXPECT_TRUE(veyra::selectedLeafIdsUnderSubfield(pathology.children()[0], {"101"}).isEmpty());

    QStringList ids;
    // 301 is selected first, yet field_0_0 comes first because the result follows the tree.
    for (const ExamScopeNode& node : veyra::collectSelectedSubfields(root, {"301", "101"})) {
        ids.append(node.id());
    }
    EXPECT_EQ(ids, (QStringList{"field_0_0", "field_1_0"}));
    // Selecting a group does not select the leaves beneath it: both ids belong to nodes with
    // children.
    EXPECT_TRUE(veyra::collectSelectedSubfields(root, {"category_0", "field_0_1"}).isEmpty());
}

TEST(ExamScopeQueries, ASharedLeafIdBelongsToBothSubfields) {
    // The id 1 occurs three times: twice within S and once in T.
    const ExamScopeNode root = build(R"([{"name":"A","subfields":[
        {"name":"S","practice_scopes":[{"id":"1","name":"first"},{"id":"1","name":"again"}]},
        {"name":"T","practice_scopes":[{"id":"1","name":"second"}]}]}])");
    EXPECT_EQ(veyra::findExamScopeTitle(root, "1"), QStringLiteral("first"));
    const ExamScopeNode category = root.children()[0];
    // Two children of S match, but the id is returned once.
    EXPECT_EQ(veyra::selectedLeafIdsUnderSubfield(category.children()[0], {"1"}), QStringList{"1"});
    EXPECT_EQ(veyra::selectedLeafIdsUnderSubfield(category.children()[1], {"1"}), QStringList{"1"});
    // The lookup of a title stops at the first match, whereas collecting subfields goes on and
    // finds S and T.
    EXPECT_EQ(veyra::collectSelectedSubfields(root, {"1"}).size(), 2);
}

} // namespace
