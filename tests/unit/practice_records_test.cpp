#include "models/practice_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

QuestionAnswerRecord answer(bool isCorrect, QStringList keys = {}) {
    return QuestionAnswerRecord(isCorrect, std::move(keys));
}

TEST(PracticeModeTest, NamesLabelsAndDiagnosticText) {
    struct Row {
        PracticeMode mode;
        const char* name;
        QString label;
    };
    const Row rows[] = {
        {PracticeMode::sequential, "sequential", QStringLiteral("顺序练习")},
        {PracticeMode::mockExam, "mockExam", QStringLiteral("模拟考试")},
        {PracticeMode::wrongBook, "wrongBook", QStringLiteral("我的错题")},
    };
    ASSERT_EQ(std::size(rows), allPracticeModes.size());
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(allPracticeModes[index], row.mode);
        EXPECT_EQ(practiceModeName(row.mode), QLatin1String(row.name));
        EXPECT_EQ(practiceModeLabel(row.mode), row.label);
        EXPECT_EQ(practiceModeDiagnosticText(row.mode),
                  QStringLiteral("PracticeMode.") + QLatin1String(row.name));
    }
}

TEST(PracticeRecordMapTest, AnAnswerAgainReplacesTheRecordInItsFirstPlace) {
    PracticeRecordMap records;
    records.insert(QStringLiteral("a"), answer(false, {QStringLiteral("A")}));
    records.insert(QStringLiteral("b"), answer(true));
    records.insert(QStringLiteral("a"), answer(true, {QStringLiteral("C"), QStringLiteral("B")}));

    ASSERT_EQ(records.size(), 2);
    QStringList order;
    for (const auto& [id, record] : records) {
        order.append(id);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(records.value(QStringLiteral("a")),
              answer(true, {QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(records.value(QStringLiteral("missing")), std::nullopt);
}

TEST(PracticeSessionDataTest, CountsOnlyTheListsQuestionsEachOnce) {
    PracticeSessionData session;
    session.records.insert(QStringLiteral("a"), answer(true));
    session.records.insert(QStringLiteral("b"), answer(false));
    session.records.insert(QStringLiteral("c"), answer(true));
    session.records.insert(QStringLiteral("d"), answer(true));
    session.records.insert(QStringLiteral("outside"), answer(true));
    const QStringList list = {"a", "b", "c", "d", "e", "f", "g", "h"};

    EXPECT_EQ(session.answeredCountFor(list), 4);
    EXPECT_EQ(session.correctCountFor(list), 3);
    EXPECT_EQ(session.wrongCountFor(list), 1);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 8), 37.5);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 0), 0);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, -1), 0);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 3), 100);

    const QStringList withRepeats = {"a", "a", "b", "b", "x"};
    EXPECT_EQ(session.answeredCountFor(withRepeats), 2);
    EXPECT_EQ(session.correctCountFor(withRepeats), 1);
    EXPECT_EQ(session.wrongCountFor(withRepeats), 1);
    EXPECT_EQ(session.answeredCountFor({}), 0);
}

TEST(PracticeSessionDataTest, JsonFormIsCompactWithMembersAndRecordsInOrder) {
    PracticeSessionData session{.currentIndex = 3, .records = {}};
    session.records.insert(QStringLiteral("q-9"), answer(true, {QStringLiteral("B")}));
    session.records.insert(QStringLiteral("q-2"),
                           answer(false, {QStringLiteral("A"), QStringLiteral("C")}));

    EXPECT_EQ(session.toJsonText(),
              QStringLiteral(R"({"currentIndex":3,"records":{"q-9":{"isCorrect":true,)"
                             R"("selectedKeys":["B"]},"q-2":{"isCorrect":false,)"
                             R"("selectedKeys":["A","C"]}}})"));
    EXPECT_EQ(PracticeSessionData{}.toJsonText(),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
    EXPECT_EQ(session.toJson().dump(), session.toJsonText().toStdString());
}

TEST(PracticeSessionDataTest, JsonFormRoundTripsOddIdsAndKeys) {
    PracticeSessionData session{.currentIndex = -4, .records = {}};
    session.records.insert(QStringLiteral("题目 \"1\"\n\\"), answer(true, {QStringLiteral("✓")}));
    session.records.insert(QString(), answer(false, {QString(), QStringLiteral("正确")}));
    session.records.insert(QStringLiteral("z"), answer(true));

    EXPECT_EQ(PracticeSessionData::fromJsonText(session.toJsonText()), session);
    EXPECT_EQ(PracticeSessionData::fromJson(session.toJson()), session);
}

TEST(PracticeSessionDataTest, ReadingAcceptsOnlyTheExactForm) {
    struct Row {
        const char* text;
        std::optional<int> index; // nothing: the whole session is unreadable
        qsizetype recordCount = 0;
    };
    const Row rows[] = {
        {R"({})", 0},
        {R"({"currentIndex":null,"records":null})", 0},
        {R"({"currentIndex":5})", 5},
        {R"({"currentIndex":-2,"records":{}})", -2},
        {R"({"records":{"a":{"isCorrect":true,"selectedKeys":[],"extra":1}},"other":[]})", 0, 1},
        {R"({"currentIndex":1,"records":{"a":{"isCorrect":false,"selectedKeys":["A","B"]},)"
         R"("b":{"isCorrect":true,"selectedKeys":["C"]}}})",
         1, 2},
        {R"([])", std::nullopt},
        {R"(null)", std::nullopt},
        {R"("text")", std::nullopt},
        {R"(3)", std::nullopt},
        {R"({"currentIndex":"3"})", std::nullopt},
        {R"({"currentIndex":3.0})", std::nullopt},
        {R"({"currentIndex":true})", std::nullopt},
        {R"({"currentIndex":99999999999})", std::nullopt},
        {R"({"records":[]})", std::nullopt},
        {R"({"records":"{}"})", std::nullopt},
        {R"({"records":{"a":null}})", std::nullopt},
        {R"({"records":{"a":[]}})", std::nullopt},
        {R"({"records":{"a":{"isCorrect":true}}})", std::nullopt},
        {R"({"records":{"a":{"selectedKeys":[]}}})", std::nullopt},
        {R"({"records":{"a":{"isCorrect":"true","selectedKeys":[]}}})", std::nullopt},
        {R"({"records":{"a":{"isCorrect":1,"selectedKeys":[]}}})", std::nullopt},
        {R"({"records":{"a":{"isCorrect":true,"selectedKeys":"A"}}})", std::nullopt},
        {R"({"records":{"a":{"isCorrect":true,"selectedKeys":["A",1]}}})", std::nullopt},
        {R"({"records":{"ok":{"isCorrect":true,"selectedKeys":[]},"bad":{"isCorrect":null,)"
         R"("selectedKeys":[]}}})",
         std::nullopt},
        {R"({"currentIndex":1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto session = PracticeSessionData::fromJsonText(QString::fromUtf8(row.text));
        ASSERT_EQ(session.has_value(), row.index.has_value()) << row.text;
        if (session) {
            EXPECT_EQ(session->currentIndex, *row.index) << row.text;
            EXPECT_EQ(session->records.size(), row.recordCount) << row.text;
        }
    }
}

} // namespace
} // namespace veyra
