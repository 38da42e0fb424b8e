/*
 * Checks the value types behind a practice run: the names of the modes, the map from question id
 * to answer, the counts taken over a list of questions, and the JSON text a session is kept as.
 * The counting and JSON tests fill their sessions through the same insert the map test covers, so
 * a fault in its order or replacement shows up there too. Writing is compared with the JSON
 * library's own dump. Reading is compared with a table of outcomes and, for odd texts, also with
 * reading the parsed document; a text that cannot be read gives an empty optional, not a partly
 * filled session.
 */
#include "data/json_value.h"
#include "models/practice_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

// The keys default to none because the counting tests depend on the verdict alone.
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
    // An assertion rather than an expectation, because the loop indexes both lists by the length
    // of this one: a mode missing from allPracticeModes would otherwise be read past its end. A
    // mode added there needs a row here, in the same position.
    ASSERT_EQ(std::size(rows), allPracticeModes.size());
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(allPracticeModes[index], row.mode);
        EXPECT_EQ(practiceModeName(row.mode), QLatin1String(row.name));
        EXPECT_EQ(practiceModeLabel(row.mode), row.label);
        // The diagnostic text is built from the name, not the label, as in
        // "PracticeMode.mockExam".
        EXPECT_EQ(practiceModeDiagnosticText(row.mode),
                  QStringLiteral("PracticeMode.") + QLatin1String(row.name));
    }
}

TEST(PracticeRecordMapTest, AnAnswerAgainReplacesTheRecordInItsFirstPlace) {
    PracticeRecordMap records;
    records.insert(QStringLiteral("a"), answer(false, {QStringLiteral("A")}));
    records.insert(QStringLiteral("b"), answer(true));
    // The second insert for "a" changes its value from wrong with A to right with C and B, but
    // adds no entry: the size stays 2 and "a" still comes before "b".
    records.insert(QStringLiteral("a"), answer(true, {QStringLiteral("C"), QStringLiteral("B")}));

    ASSERT_EQ(records.size(), 2);
    QStringList order;
    for (const auto& [id, record] : records) {
        order.append(id);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(records.value(QStringLiteral("a")),
              answer(true, {QStringLiteral("C"), QStringLiteral("B")}));
    // An id without a record gives nothing rather than a default record, which keeps "not
    // answered" apart from "answered wrongly".
    EXPECT_EQ(records.value(QStringLiteral("missing")), std::nullopt);
}

TEST(PracticeSessionDataTest, CountsOnlyTheListsQuestionsEachOnce) {
    PracticeSessionData session;
    session.records.insert(QStringLiteral("a"), answer(true));
    session.records.insert(QStringLiteral("b"), answer(false));
    session.records.insert(QStringLiteral("c"), answer(true));
    session.records.insert(QStringLiteral("d"), answer(true));
    session.records.insert(QStringLiteral("outside"), answer(true));
    // Of these eight ids a to d have records and e to h have none, while "outside" has a record
    // but is not listed. That leaves 4 answered: a, c and d right, b wrong.
    const QStringList list = {"a", "b", "c", "d", "e", "f", "g", "h"};

    EXPECT_EQ(session.answeredCountFor(list), 4);
    EXPECT_EQ(session.correctCountFor(list), 3);
    EXPECT_EQ(session.wrongCountFor(list), 1);
    // The total is passed apart from the list: 3 right of 8 is 37.5, and the same 3 of 3 is 100
    // although the list holds eight ids. A total of zero or below gives 0 instead of a division.
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 8), 37.5);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 0), 0);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, -1), 0);
    EXPECT_DOUBLE_EQ(session.accuracyPercentFor(list, 3), 100);

    // The repeated a and b count once each and x has no record, so 2 are answered, not 4.
    const QStringList withRepeats = {"a", "a", "b", "b", "x"};
    EXPECT_EQ(session.answeredCountFor(withRepeats), 2);
    EXPECT_EQ(session.correctCountFor(withRepeats), 1);
    EXPECT_EQ(session.wrongCountFor(withRepeats), 1);
    EXPECT_EQ(session.answeredCountFor({}), 0);
}

TEST(PracticeSessionDataTest, JsonFormIsCompactWithMembersAndRecordsInOrder) {
    PracticeSessionData session{.currentIndex = 3, .records = {}};
    // "q-9" goes in before "q-2" so that a writer that sorted the ids would fail the comparison
    // below.
    session.records.insert(QStringLiteral("q-9"), answer(true, {QStringLiteral("B")}));
    session.records.insert(QStringLiteral("q-2"),
                           answer(false, {QStringLiteral("A"), QStringLiteral("C")}));

    EXPECT_EQ(session.toJsonText(),
              QStringLiteral(R"({"currentIndex":3,"records":{"q-9":{"isCorrect":true,)"
                             R"("selectedKeys":["B"]},"q-2":{"isCorrect":false,)"
                             R"("selectedKeys":["A","C"]}}})"));
    // An empty session still writes both members with their starting values; neither is left out.
    EXPECT_EQ(PracticeSessionData{}.toJsonText(),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
    // The direct writer and the document must give the same bytes. This also needs the document to
    // keep insertion order, since sorted members would put "q-2" first.
    EXPECT_EQ(session.toJson().dump(), session.toJsonText().toStdString());
}

TEST(PracticeSessionDataTest, JsonFormRoundTripsOddIdsAndKeys) {
    PracticeSessionData session{.currentIndex = -4, .records = {}};
    // The quote, the line feed and the backslash all need escaping inside a JSON string. The next
    // record uses the empty id, which is a valid member name and must not be dropped.
    session.records.insert(QStringLiteral("题目 \"1\"\n\\"), answer(true, {QStringLiteral("✓")}));
    session.records.insert(QString(), answer(false, {QString(), QStringLiteral("正确")}));
    session.records.insert(QStringLiteral("z"), answer(true));
    // JSON demands escapes for the characters below U+0020 but not for U+007F or the slash, so the
    // writer has a choice there, and the comparison with dump holds it to the library's. The key
    // is one NUL character, not an empty string.
    session.records.insert(QStringLiteral("controls \u0001\u001f\b\f\r\t\u007f /"),
                           answer(true, {QStringLiteral("\u0000")}));

    // Compared with the library before the round trip, because a writer and a reader that shared
    // one mistake would still agree with each other.
    EXPECT_EQ(session.toJsonText().toStdString(), session.toJson().dump());

    EXPECT_EQ(PracticeSessionData::fromJsonText(session.toJsonText()), session);
    EXPECT_EQ(PracticeSessionData::fromJson(session.toJson()), session);
}

TEST(PracticeSessionDataTest, ReadingAcceptsOnlyTheExactForm) {
    struct Row {
        const char* text;
        std::optional<int> index; // nothing: the whole session is unreadable
        qsizetype recordCount = 0;
    };
    // A missing or null member takes its default, 0 or no records, and unknown members are
    // ignored. Anything else of the wrong type makes the whole session unreadable: 3.0 is no
    // integer, and 99999999999 does not fit an int. Inside a record both members are required and
    // null is not accepted, so the one bad record in the "ok" and "bad" row discards the good one
    // with it.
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
        // Has to stop the test on a mismatch: a session read where none was expected would lead to
        // reading the empty row.index below.
        ASSERT_EQ(session.has_value(), row.index.has_value()) << row.text;
        if (session) {
            EXPECT_EQ(session->currentIndex, *row.index) << row.text;
            EXPECT_EQ(session->records.size(), row.recordCount) << row.text;
        }
    }
}

// The stored text is read in one pass without a JSON document; on every text it must give what
// reading the parsed document gives, including where the JSON reader itself is particular.
TEST(PracticeSessionDataTest, TextReadingAgreesWithTheDocumentOnOddTexts) {
    // A valid array nested 100,000 levels deep, which a reader that called itself once per level
    // could not be relied on to survive. The last row drops one closing bracket to make it
    // unbalanced.
    const QString deep = QString(100000, u'[') + QString(100000, u']');
    const QString bom = QString(QChar(0xFEFF));
    const QString lone = QString(QChar(0xD800));
    struct Row {
        QString text;
        std::optional<int> index; // nothing: unreadable
        QStringList ids = {};     // the records' ids in order
    };
    // Because the last value of a repeated member counts, a bad value followed by a good one
    // reads, and the reverse does not. The smallest int is written as -2147483647 - 1, since
    // 2147483648 is itself no int; one step past the top of the range is unreadable. In members
    // that are ignored, 1e-400 merely shrinks to zero while 1e309 overflows and spoils the text. A
    // NUL after the object ends the input, so the x behind it goes unseen, but a leading NUL
    // leaves nothing to read.
    const std::vector<Row> rows{
        // A repeated member keeps its first place and takes its last value.
        {QStringLiteral(R"({"records":{"a":{"isCorrect":true,"selectedKeys":[]},"b":)"
                        R"({"isCorrect":true,"selectedKeys":[]},"a":{"isCorrect":false,)"
                        R"("selectedKeys":["C"]}}})"),
         0,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral(R"({"records":{"a":5,"a":{"isCorrect":true,"selectedKeys":[]}}})"),
         0,
         {QStringLiteral("a")}},
        {QStringLiteral(R"({"records":{"a":{"isCorrect":true,"selectedKeys":[]},"a":5}})"),
         std::nullopt},
        {QStringLiteral(R"({"currentIndex":"x","currentIndex":4})"), 4},
        {QStringLiteral(R"({"currentIndex":4,"currentIndex":null})"), 0},
        {QStringLiteral(R"({"records":[],"records":{}})"), 0},
        {QStringLiteral(R"({"records":{"a":{"isCorrect":true,"isCorrect":null,)"
                        R"("selectedKeys":[]}}})"),
         std::nullopt},
        // Numbers: integers that do not fit become doubles, doubles that do not fit are errors
        // wherever they stand.
        {QStringLiteral(R"({"currentIndex":-0})"), 0},
        {QStringLiteral(R"({"currentIndex":-2147483648})"), -2147483647 - 1},
        {QStringLiteral(R"({"currentIndex":2147483648})"), std::nullopt},
        {QStringLiteral(R"({"currentIndex":18446744073709551616})"), std::nullopt},
        {QStringLiteral(R"({"other":1e308,"currentIndex":1})"), 1},
        {QStringLiteral(R"({"other":1e309,"currentIndex":1})"), std::nullopt},
        {QStringLiteral(R"({"other":-1.8e308,"currentIndex":1})"), std::nullopt},
        {QStringLiteral(R"({"other":1e-400,"currentIndex":1})"), 1},
        {QStringLiteral(R"({"other":0.000e99999,"currentIndex":1})"), 1},
        {QStringLiteral(R"({"other":)") + QString(400, u'9') +
             QStringLiteral(R"(,"currentIndex":1})"),
         std::nullopt},
        {QStringLiteral(R"({"other":01})"), std::nullopt},
        {QStringLiteral(R"({"other":1.})"), std::nullopt},
        {QStringLiteral(R"({"other":-})"), std::nullopt},
        // Texts: escapes, pairs of escapes, a lone surrogate (written as "?" in UTF-8).
        {QStringLiteral(R"({"records":{"\u0041\ud83e\udde0\n\/":{"isCorrect":true,)"
                        R"("selectedKeys":["\u2713"]}}})"),
         0,
         {QStringLiteral("A🧠\n/")}},
        {QStringLiteral(R"({"records":{"\ud83e":{"isCorrect":true,"selectedKeys":[]}}})"),
         std::nullopt},
        {QStringLiteral(R"({"records":{"\udc00":{"isCorrect":true,"selectedKeys":[]}}})"),
         std::nullopt},
        {QStringLiteral(R"({"records":{")") + lone +
             QStringLiteral(R"(x":{"isCorrect":true,"selectedKeys":[]}}})"),
         0,
         {QStringLiteral("?x")}},
        {QStringLiteral("{\"records\":{\"a\tb\":{}}}"), std::nullopt},
        // The byte-order mark only at the very start; white space of JSON only.
        {bom + QStringLiteral(R"( {"currentIndex":2} )"), 2},
        {QStringLiteral(" ") + bom + QStringLiteral(R"({"currentIndex":2})"), std::nullopt},
        {QStringLiteral("{\"currentIndex\":2}\u00a0"), std::nullopt},
        {QStringLiteral(R"({"currentIndex":2} x)"), std::nullopt},
        {QStringLiteral(R"({"currentIndex":2} )") + QChar(0) + QStringLiteral("x"), 2},
        {QChar(0) + QStringLiteral(R"({"currentIndex":2})"), std::nullopt},
        // Members the session does not read may hold anything, nested as deep as it likes.
        {QStringLiteral(R"({"other":)") + deep + QStringLiteral(R"(,"currentIndex":3})"), 3},
        {QStringLiteral(R"({"other":)") + deep.chopped(1) + QStringLiteral(R"(,"currentIndex":3})"),
         std::nullopt},
    };
    for (const Row& row : rows) {
        // Cut short because a failure on a deep row would otherwise print some 200,000 characters.
        const std::string shown = row.text.left(120).toStdString();
        const auto session = PracticeSessionData::fromJsonText(row.text);
        // Kept in a variable because the view given to the parser points into these bytes. The
        // size is passed along so that an embedded NUL reaches the parser instead of ending the
        // view.
        const QByteArray utf8 = row.text.toUtf8();
        // The JSON library's own parse, put together without deep copies (its own would
        // exhaust the stack on the deep rows; see data/json_document.h).
        const Json document = parseJson(std::string_view(utf8.constData(), utf8.size()), false);
        // A text the parser rejects is a discarded value here, which counts as unreadable just
        // like a document of the wrong form.
        const auto reference =
            document.is_discarded() ? std::nullopt : PracticeSessionData::fromJson(document);
        // Agreement alone would pass if both readers made the same mistake, so the table is
        // checked as well. This check comes first and does not stop the test, so a disagreement is
        // reported even when the next line ends it.
        EXPECT_EQ(session, reference) << shown;
        ASSERT_EQ(session.has_value(), row.index.has_value()) << shown;
        if (session) {
            EXPECT_EQ(session->currentIndex, *row.index) << shown;
            QStringList ids;
            for (const auto& [id, record] : session->records) {
                ids.append(id);
            }
            EXPECT_EQ(ids, row.ids) << shown;
        }
    }
}

} // namespace
} // namespace veyra
