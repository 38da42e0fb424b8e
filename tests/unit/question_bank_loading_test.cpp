/*
 * Builds small JSON responses by hand and follows them through the loading steps: extraction into
 * professional, legal and generic lists, sorting by subject, filtering against keys already
 * delivered, parsing into questions, dropping repeated parsed keys and composing the status text.
 * The first groups of tests call these steps one at a time; the later ones drive
 * QuestionBankReload, which takes scopes one after another and hands over the bank at finish. Raw
 * lists hold pointers into the JSON, so a response has to outlive the lists taken from it. The
 * order in which scopes are added decides both the numbering and which copy of a repeated question
 * survives.
 */
#include "data/question_from_json.h"
#include "services/question_bank_loading.h"
#include "support/question_ids.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// A raw question that normalises: a single-choice question with two options.
Json raw(const Json& id, const std::string& stem = "题干") {
    // Two options and the answer "A" are the least these tests need for a parsed single-choice
    // question; after parsing they read "A. 甲", "B. 乙" and "A. 甲". The default stem is the same
    // for each call, so tests that need to tell questions apart by text must pass their own.
    Json question = {{"question_type", 1},
                     {"question_text", stem},
                     {"options_list", Json::array({"甲", "乙"})},
                     {"correct_answer", "A"}};
    // A null id leaves the member out altogether instead of writing a JSON null, which is how the
    // tests get a question without a raw id.
    if (!id.is_null()) {
        question["id"] = id;
    }
    return question;
}

// Puts the id into the stem, so rawWithSubject(5, …) reads "题干5" while raw(5) reads "题干". A test
// can then see from the stem which of two questions with the same id was kept. A string id would
// bring its JSON quotes along, because dump() writes them.
Json rawWithSubject(const Json& id, const std::string& subject) {
    Json question = raw(id, "题干" + id.dump());
    question["subject"] = subject;
    return question;
}

// The raw ids of a list, "-" for elements without one.
std::vector<std::string> idsOf(const RawQuestionList& list) {
    // Keeps one entry per element, in list order, so a comparison also catches a wrong order or a
    // lost element that has no id. Numeric ids come back as text: 1 becomes "1".
    std::vector<std::string> ids;
    for (const Json* element : list) {
        const std::optional<QString> id = apiQuestionRawId(*element);
        ids.push_back(id ? id->toStdString() : "-");
    }
    return ids;
}

// Unlike idsOf, this reads parsed questions, whose ids carry the scope in front: raw id 1 loaded
// for scope 16 gives "16_1".
std::vector<std::string> questionIds(const QList<Question>& questions) {
    std::vector<std::string> ids;
    for (const Question& question : questions) {
        ids.push_back(question.id().toStdString());
    }
    return ids;
}

using Ids = std::vector<std::string>;

} // namespace

// In the professional list the top level gives 1, 2 and one element without id, while "text" is
// dropped for not being an object. The nested list then adds 3 and another element without id, its
// 2 having been seen. The legal 2 stays, although the professional list has a 2 as well.
TEST(QuestionBankExtraction, MergesTopLevelAndNestedListsDroppingRepeatedRawIds) {
    // The lists are spelled with Json::array because a bare brace list can be read as an object
    // when its elements look like name and value pairs.
    const Json response = {
        {"authorized", true},
        {"professional_questions", Json::array({raw(1), raw(2), "text", raw(nullptr)})},
        {"data",
         {{"professional_questions", Json::array({raw(2), raw(3), raw(nullptr)})},
          {"legal_questions", Json::array({raw(2)})}}},
    };
    // The lists point at elements inside response, so it has to be a named object that lives until
    // the last expectation.
    const ScopeQuestionLists lists = _extractQuestionsFromScopeResponse(response);
    // Elements without a raw id are always kept; each list has its own seen ids.
    EXPECT_EQ(idsOf(lists.professional), (Ids{"1", "2", "-", "3", "-"}));
    EXPECT_EQ(idsOf(lists.legal), (Ids{"2"}));
    EXPECT_TRUE(lists.generic.empty());
}

TEST(QuestionBankExtraction, TakesTheFirstNonEmptyArrayAmongTheMemberNames) {
    // Each row states what it expects of all three lists, so questions landing in the wrong list
    // fail the row as surely as lost ones.
    struct Case {
        const char* name;
        Json response;
        Ids professional;
        Ids legal;
        Ids generic;
    };
    // Precedence follows the lookup's own order of names, not the response: legal_questions wins
    // although legalKnowledgeQuestion is written first, and question_list wins over items. Values
    // that are empty or no array are passed over. The number 1 under question_id and the string
    // "1" under pk are one raw id, so that row yields 1 and 2. A null data lets result be
    // searched, but a string there ends the search with nothing found.
    const std::vector<Case> cases = {
        {"empty array skipped",
         {{"professional_questions", Json::array()},
          {"professionalQuestions", Json::array({raw(5)})}},
         {"5"},
         {},
         {}},
        {"first non-empty wins",
         {{"professional_questions", Json::array({raw(1)})},
          {"professionalQuestions", Json::array({raw(9)})}},
         {"1"},
         {},
         {}},
        {"legal names in order",
         {{"legalKnowledgeQuestion", Json::array({raw(4)})},
          {"legal_questions", Json::array({raw(3)})},
          {"legalKnowledgeQuestions", "not a list"}},
         {},
         {"3"},
         {}},
        {"generic names in order",
         {{"items", Json::array({raw(8)})}, {"question_list", Json::array({raw(7)})}},
         {},
         {},
         {"7"}},
        {"question_id and pk are raw ids too",
         {{"questions", Json::array({Json{{"question_id", 1}}, Json{{"pk", "1"}}, raw(2)})}},
         {},
         {},
         {"1", "2"}},
        {"nested under result when data is absent",
         {{"data", nullptr}, {"result", {{"questions", Json::array({raw(6)})}}}},
         {},
         {},
         {"6"}},
        {"a non-object data hides result",
         {{"data", "x"}, {"result", {{"questions", Json::array({raw(6)})}}}},
         {},
         {},
         {}},
        {"nested under payload",
         {{"payload", {{"legal_knowledge_questions", Json::array({raw(2)})}}}},
         {},
         {"2"},
         {}},
    };
    for (const Case& c : cases) {
        // The same three expectations run for each row; the trace puts the row's name into a
        // failure message.
        SCOPED_TRACE(c.name);
        const ScopeQuestionLists lists = _extractQuestionsFromScopeResponse(c.response);
        EXPECT_EQ(idsOf(lists.professional), c.professional);
        EXPECT_EQ(idsOf(lists.legal), c.legal);
        EXPECT_EQ(idsOf(lists.generic), c.generic);
    }
}

// Extraction already drops the second 1 of the legal list, leaving 1 and 2. Of the professional
// list, 2 is used up by the legal one, 3 moves to legal because of its subject, and 4 and the
// element without id stay. The generic 9 is ignored because the subject lists have content.
TEST(QuestionBankPartition, SortsBySubjectWithLegalFirstAndGenericOnlyAsFallback) {
    const Json response = {
        {"legal_knowledge_questions",
         Json::array({rawWithSubject(1, "专业能力"), raw(2), rawWithSubject(1, "法律")})},
        {"professional_questions",
         Json::array({raw(2), rawWithSubject(3, "法律法规"), raw(4), raw(nullptr)})},
        {"questions", Json::array({raw(9)})},
    };
    // The extracted lists are a temporary that is gone after this statement. The partition can
    // still be read because its pointers lead to the elements in response.
    const PartitionedScopeQuestions partition =
        _partitionQuestionsBySubject(_extractQuestionsFromScopeResponse(response));
    // Legal-list elements are legal whatever they say; a raw id seen once is not used again.
    EXPECT_EQ(idsOf(partition.legal), (Ids{"1", "2", "3"}));
    EXPECT_EQ(idsOf(partition.professional), (Ids{"4", "-"}));

    // With no subject list present the generic one is used: 1 goes to legal by its subject, 2
    // names none and becomes professional, and the second 1 is dropped even though it would have
    // sorted differently.
    const Json genericOnly = {
        {"questions", Json::array({rawWithSubject(1, "法律法规"), raw(2), raw(1)})}};
    const PartitionedScopeQuestions generic =
        _partitionQuestionsBySubject(_extractQuestionsFromScopeResponse(genericOnly));
    EXPECT_EQ(idsOf(generic.legal), (Ids{"1"}));
    EXPECT_EQ(idsOf(generic.professional), (Ids{"2"}));
}

// The filter keys a question by raw id together with subject, or by its text when it has no id.
// The subject argument stands in for questions that name none, so raw(1) is keyed as professional
// and the legal 1 in the second list does not collide with it.
TEST(QuestionBankGlobalFilter, SharesOneKeySetAcrossScopesAndKeysBySubject) {
    const Json first = Json::array({raw(1), raw(nullptr, "同一题"), Json{{"x", 1}}, 5});
    const Json second =
        Json::array({raw(1), rawWithSubject(1, "法律"), raw(nullptr, "同一题"), Json{{"x", 1}}});
    // Passed to both calls and filled by the first. With a fresh set for the second call, its
    // repeated id and repeated text would be kept too.
    QSet<QString> keys;
    // Collects the address of each element, so the array passed in must be a named one that is not
    // changed afterwards; a temporary would leave dangling pointers. Non-objects are included on
    // purpose, which lets the number 5 reach the filter.
    const auto listOf = [](const Json& array) {
        RawQuestionList list;
        for (const Json& element : array) {
            list.push_back(&element);
        }
        return list;
    };
    // This call has to come first, since what the second one drops depends on the keys recorded
    // here.
    const RawQuestionList keptFirst =
        _filterRawGlobally(listOf(first), TrainingSubject::professional, keys);
    const RawQuestionList keptSecond =
        _filterRawGlobally(listOf(second), TrainingSubject::professional, keys);
    ASSERT_EQ(keptFirst.size(), 3u); // the number 5 is no object
    // Comparing addresses shows that the filter passes on the very elements it was given, in their
    // order, and not equal copies.
    EXPECT_EQ(keptFirst[0], &first[0]);
    EXPECT_EQ(keptFirst[2], &first[2]);
    // Same id and subject, and same text, were delivered already; the legal one has its own
    // key, and objects without id or text never count as duplicates.
    ASSERT_EQ(keptSecond.size(), 2u);
    // Index 1 is the legal question with id 1 and index 3 the object with neither id nor text.
    EXPECT_EQ(keptSecond[0], &second[1]);
    EXPECT_EQ(keptSecond[1], &second[3]);
}

// Parses the same elements once from a JSON array and once from a list of pointers, and expects
// equal questions. Numbering starts at 5 and only parsed questions take a number: id 1 gets 5, id
// 2 gets 6, and the question without a raw id gets 7, from which its id "16_n7" is made. Had
// "text" and the broken question used up numbers, it would read n9.
TEST(QuestionBankParse, ReferencedListParsesLikeTheNormaliserList) {
    Json broken = raw(3);
    // Without its text the question cannot be parsed, though it is still an object with a valid
    // id.
    broken.erase("question_text");
    const Json array =
        Json::array({raw(1), "text", broken, rawWithSubject(2, "法律"), raw(nullptr)});
    RawQuestionList list;
    for (const Json& element : array) {
        list.push_back(&element);
    }
    const QList<Question> expected =
        parseQuestionsFromApiList(array, QStringLiteral("16"), 5, TrainingSubject::professional);
    const QList<Question> parsed =
        _parseRawQuestions(list, QStringLiteral("16"), 5, TrainingSubject::professional);
    EXPECT_EQ(parsed, expected);
    EXPECT_EQ(questionIds(parsed), (Ids{"16_1", "16_2", "16_n7"}));
    // The subject named in the question takes precedence over the professional default passed to
    // the parser.
    EXPECT_EQ(parsed[1].subject(), TrainingSubject::legal);
}

// An id such as "n1" has the same form as one made from a running number, so it cannot prove that
// two questions differ. That is why "n1" with "丁" and "n2" with " 丁" count as one, while 1 with
// "甲" and 1 with "丙" are matched by id despite their different texts.
TEST(QuestionBankParse, ParsedDedupeKeepsTheFirstOccurrence) {
    const Json array =
        Json::array({raw(1, "甲"), raw(2, "乙"), raw(1, "丙"), raw("n1", "丁"), raw("n2", " 丁")});
    const QList<Question> questions =
        parseQuestionsFromApiList(array, QStringLiteral("16"), 1, TrainingSubject::legal);
    const QList<Question> kept = _dedupeParsedQuestions(questions);
    // The same raw id, then raw ids beginning with n, keyed by their trimmed stems.
    EXPECT_EQ(questionIds(kept), (Ids{"16_1", "16_2", "16_n1"}));
    EXPECT_EQ(kept[1].number(), 2);
}

// Only a raw count of 0 means that the scope is empty. Five received and none kept stays silent,
// because they were delivered by an earlier scope. The parse messages measure against the kept
// count: 12 received, 10 kept and 7 parsed is reported as 7 / 10, not 7 / 12.
TEST(QuestionBankStatus, ScopeLinesFollowTheCounts) {
    struct Case {
        qsizetype raw, kept, parsed;
        QStringList notes, errors;
    };
    const QString t = QStringLiteral("人体损伤程度鉴定");
    const std::vector<Case> cases = {
        {0, 0, 0, {t + "：该执业范围暂无试题"}, {}},
        {5, 0, 0, {}, {}},
        {5, 3, 0, {}, {t + "：3 题均未解析成功，请检查题目格式"}},
        {12, 10, 7, {}, {t + "：已解析 7 / 10 题，部分题目格式不兼容"}},
        {12, 10, 10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << "/" << c.kept << "/" << c.parsed);
        // The function appends to the lists it is given, so each row starts with empty ones.
        QStringList notes;
        QStringList errors;
        _appendScopeLoadStatus(notes, errors, t, c.raw, c.kept, c.parsed);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(errors, c.errors);
    }
}

// With questions in the bank, errors come first and notes follow, one per line, and having neither
// means no message. With an empty bank, errors push the notes out, notes show only when there are
// no errors, and a fixed hint remains when there is nothing else to say.
TEST(QuestionBankStatus, SummaryDependsOnTheBankErrorsAndNotes) {
    // What the question contains does not matter here; the summary only has to see a bank that is
    // not empty.
    const QList<Question> bank =
        parseQuestionsFromApiList(Json::array({raw(1)}), "16", 1, TrainingSubject::legal);
    const QStringList errors = {"e1", "e2"};
    const QStringList notes = {"n1"};
    const QString none =
        QStringLiteral("未获取到题目，请确认已选择执业范围（如 id=16 人体损伤程度鉴定）");
    struct Case {
        QStringList notes, errors;
        // Chooses between the one-question bank and an empty list when the row is run.
        bool bankFull;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {{}, {}, true, std::nullopt},
        {notes, errors, true, QStringLiteral("e1\ne2\nn1")},
        {notes, {}, true, QStringLiteral("n1")},
        {notes, errors, false, QStringLiteral("e1\ne2")},
        {notes, {}, false, QStringLiteral("n1")},
        {{}, {}, false, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_buildLoadSummary(c.notes, c.errors, c.bankFull ? bank : QList<Question>()),
                  c.expected);
    }
}

// Scope 16 yields 11 as number 1 and 10 as number 2, professional before legal although the
// response names legal first. Scope 17 continues with 21 and 20 as 3 and 4; its repeated 10 is
// filtered out before numbering and leaves no gap.
TEST(QuestionBankReloadSteps, NumbersAcrossScopesProfessionalFirstAndFiltersEarlierDeliveries) {
    const Json first = {{"legal_questions", Json::array({raw(10, "法")})},
                        {"professional_questions", Json::array({raw(11, "专")})}};
    const Json second = {{"legal_questions", Json::array({raw(20, "法二"), raw(10, "法")})},
                         {"professional_questions", Json::array({raw(21, "专二")})}};
    // Arrives through the generic list without a subject, so it is keyed as professional and
    // matches the 11 delivered by scope 16.
    const Json repeated = {{"questions", Json::array({raw(11, "专")})}};
    QuestionBankReload reload;
    reload.addScopeResponse("16", "甲", first);
    reload.addScopeResponse("17", "乙", second);
    reload.addScopeResponse("18", "丙", repeated);
    // The ids passed to finish come back as the loaded scopes, including 18, which added no
    // question of its own.
    const QuestionBankReloadResult result = reload.finish({"16", "17", "18"});
    EXPECT_EQ(questionIds(result.bank.questions()), (Ids{"16_11", "16_10", "17_21", "17_20"}));
    std::vector<int> numbers;
    std::vector<TrainingSubject> subjects;
    for (const Question& question : result.bank.questions()) {
        numbers.push_back(question.number());
        subjects.push_back(question.subject());
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(subjects, (std::vector<TrainingSubject>{
                            TrainingSubject::professional, TrainingSubject::legal,
                            TrainingSubject::professional, TrainingSubject::legal}));
    // A scope whose every question was delivered earlier adds no line.
    EXPECT_EQ(result.loadMessage, std::nullopt);
    EXPECT_EQ(result.loadedScopeIds, (QStringList{"16", "17", "18"}));
}

// Two steps decide here. Sorting gives the legal list the claim to id 1, so the copy in the
// professional list is dropped; parsing then follows the subject written in the surviving
// question. The result is one question, and it is professional.
TEST(QuestionBankReloadSteps, ALegalListQuestionNamingProfessionalEndsUpProfessional) {
    QuestionBankReload reload;
    // The response is a temporary that is destroyed when this statement ends, so what finish
    // returns must not depend on it.
    reload.addScopeResponse(
        "16", "甲",
        {{"legal_knowledge_questions", Json::array({rawWithSubject(1, "专业能力")})},
         {"professional_questions", Json::array({raw(1)})}});
    const QuestionBankReloadResult result = reload.finish({"16"});
    ASSERT_EQ(result.bank.questions().size(), 1);
    EXPECT_EQ(result.bank.questions()[0].subject(), TrainingSubject::professional);
}

// Errors are expected in the order they were recorded, followed by the notes: the partly parsed
// scope, the invalid id, the failed request, and last the note on the empty scope.
TEST(QuestionBankReloadSteps, ReportsInvalidIdsFailuresEmptyAndPartlyParsedScopes) {
    Json partly = Json::array();
    for (int i = 0; i < 10; ++i) {
        Json question = raw(i, "题" + std::to_string(i));
        // Questions 7, 8 and 9 lose their answer, which leaves 7 of 10 that parse.
        if (i >= 7) {
            question.erase("correct_answer");
        }
        partly.push_back(question);
    }
    QuestionBankReload reload;
    EXPECT_EQ(reload.scopeNumber("16", "人体损伤程度鉴定"), 16);
    reload.addScopeResponse("16", "人体损伤程度鉴定", {{"professional_questions", partly}});
    // More than a query: besides returning nothing for an id that is no number, the call records
    // the error line that names "abc" in the final message.
    EXPECT_EQ(reload.scopeNumber("abc", "abc"), std::nullopt);
    reload.addScopeFailure("法医病理", "请求超时，请稍后重试");
    reload.addScopeResponse("18", "法医物证", {{"authorized", true}});
    const QuestionBankReloadResult result = reload.finish({"16", "abc", "17", "18"});
    EXPECT_EQ(result.bank.questions().size(), 7);
    EXPECT_EQ(result.loadMessage,
              QStringLiteral("人体损伤程度鉴定：已解析 7 / 10 题，部分题目格式不兼容\n"
                             "执业范围 ID 无效（请选执业范围叶子项）：abc\n"
                             "法医病理：请求超时，请稍后重试\n"
                             "法医物证：该执业范围暂无试题"));
    // Scopes that failed, were empty or had an invalid id stay in the list, because the bank as a
    // whole holds questions.
    EXPECT_EQ(result.loadedScopeIds.size(), 4);
}

// Here the same kind of empty scope that stayed listed beside a filled one is not reported as
// loaded, because no scope brought a question.
TEST(QuestionBankReloadSteps, AnEmptyBankLeavesNoLoadedScopesAndExplainsWhy) {
    QuestionBankReload onlyEmpty;
    onlyEmpty.addScopeResponse("16", "人体损伤程度鉴定", {{"authorized", true}});
    const QuestionBankReloadResult empty = onlyEmpty.finish({"16"});
    EXPECT_TRUE(empty.bank.questions().isEmpty());
    EXPECT_TRUE(empty.loadedScopeIds.isEmpty());
    EXPECT_EQ(empty.loadMessage, QStringLiteral("人体损伤程度鉴定：该执业范围暂无试题"));

    // No scope was added, so there is neither an error nor a note and the general hint is used.
    QuestionBankReload nothing;
    EXPECT_EQ(nothing.finish({}).loadMessage,
              QStringLiteral("未获取到题目，请确认已选择执业范围（如 id=16 人体损伤程度鉴定）"));
}

// A reload over three scopes whose lists repeat questions in every way the steps deal with:
// extraction, sorting by subject, filtering against the scopes before, parsing, then dropping
// repeated parsed-level keys.
TEST(QuestionBankReloadSteps, KeepsEachQuestionOnceNumberedInLoadOrder) {
    // Passes sorting and filtering like other questions and fails only in parsing, so it counts in
    // the 6 kept questions but not in the 5 parsed ones.
    Json noAnswer = raw(8, "无答案");
    noAnswer.erase("correct_answer");
    const std::vector<Json> responses = {
        // Repeats within a list, across the top level and `data`, and between the two lists.
        {{"professional_questions",
          Json::array({raw(1), raw(2), raw(1, "又一"), raw(nullptr, "无编号"), noAnswer})},
         {"legal_questions", Json::array({raw(2, "法"), raw(3), raw(3)})},
         {"data", {{"professional_questions", Json::array({raw(2), raw(4), raw(1)})}}}},
        // Only a generic list, with a repeat and subjects of its own.
        {{"questions", Json::array({rawWithSubject(5, "法律法规"), raw(6), raw(5),
                                    raw(nullptr, "无编号"), rawWithSubject(1, "法律法规")})}},
        // Delivered before, under the same and another subject; a generic list beside a
        // subject list is not read.
        {{"professional_questions", Json::array({raw(4), rawWithSubject(4, "法律"), raw(7)})},
         {"questions", Json::array({raw(9)})}},
    };
    QuestionBankReload reload;
    QStringList scopeIds;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        // Gives the responses the scope ids 16, 17 and 18 in the order of the table.
        const QString scopeId = QString::number(16 + static_cast<int>(i));
        scopeIds.append(scopeId);
        reload.addScopeResponse(scopeId, "题库" + scopeId, responses[i]);
    }
    const QuestionBankReloadResult result = reload.finish(scopeIds);

    struct Expected {
        const char* id;
        int number;
        TrainingSubject subject;
        const char* scopeId;
        const char* stem;
    };
    constexpr auto legal = TrainingSubject::legal;
    constexpr auto professional = TrainingSubject::professional;
    // 16: the legal list keeps 2 (法) and 3, so the professional 2s are repeats; 1 (又一) and the
    // 2 and 1 of `data` repeat ids of the professional list; 8 has no answer and is not parsed.
    // 17: 5 is repeated in the list; the question without an id repeats the text of one of 16;
    // 1 is legal here, professional in 16. 18: 4 was delivered by 16 (the legal 4 repeats an id
    // of the same list); the generic 9 is not read. Professional before legal in each scope.
    const std::vector<Expected> expected = {
        {"16_1", 1, professional, "16", "题干"}, {"16_n2", 2, professional, "16", "无编号"},
        {"16_4", 3, professional, "16", "题干"}, {"16_2", 4, legal, "16", "法"},
        {"16_3", 5, legal, "16", "题干"},        {"17_6", 6, professional, "17", "题干"},
        {"17_5", 7, legal, "17", "题干5"},       {"17_1", 8, legal, "17", "题干1"},
        {"18_7", 9, professional, "18", "题干"},
    };
    const QList<Question>& questions = result.bank.questions();
    // Stops before the loop would index past the end, and prints the ids found so that a wrong
    // count can be traced to a question.
    ASSERT_EQ(questions.size(), static_cast<qsizetype>(expected.size()))
        << testing::PrintToString(questionIds(questions));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Question& question = questions[static_cast<qsizetype>(k)];
        const Expected& e = expected[k];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(question.id(), QString::fromUtf8(e.id));
        // Numbers run on without gaps: 8 fails to parse and takes none, so 4 follows the question
        // without id as number 3.
        EXPECT_EQ(question.number(), e.number);
        EXPECT_EQ(question.subject(), e.subject);
        EXPECT_EQ(question.scopeId(), QString::fromUtf8(e.scopeId));
        // The stem tells which copy of a repeated question won: "法" is the 2 of the legal list,
        // and "题干5" the first 5 of scope 17 and not the later raw(5).
        EXPECT_EQ(question.stem(), QString::fromUtf8(e.stem));
        EXPECT_EQ(question.type(), QuestionType::single);
        EXPECT_EQ(question.options(), (QStringList{"A. 甲", "B. 乙"}));
        EXPECT_EQ(question.correctOptions(), QStringList{"A. 甲"});
    }
    // 16 had 6 questions after sorting (1, the one without id, 8 and 4; 2 and 3), 5 parsed.
    EXPECT_EQ(result.loadMessage, QStringLiteral("题库16：已解析 5 / 6 题，部分题目格式不兼容"));
    EXPECT_EQ(result.loadedScopeIds, scopeIds);
}

// Runs the same three scopes through both ways of feeding a reload and expects equal ids, numbers
// and messages. Scope 17 contributes only 4, since its other two questions repeat an id and a text
// of scope 16.
TEST(QuestionBankReloadSteps, SortingAheadOfTheScopesBeforeGivesTheSameBank) {
    Json unanswered = raw(3);
    unanswered.erase("correct_answer");
    const std::vector<std::pair<QString, Json>> scopes = {
        {"16",
         {{"professional_questions",
           Json::array({raw(1), raw(2, "共用题干"), raw(nullptr, "无编号"), unanswered, raw(1)})}}},
        {"17", {{"professional_questions", Json::array({raw(1), raw(nullptr, "无编号"), raw(4)})}}},
        {"18", {{"professional_questions", Json::array({raw(5), raw(nullptr, "另一道")})}}},
    };
    const QStringList ids = {"16", "17", "18"};

    QuestionBankReload inTurn;
    for (const auto& [scopeId, response] : scopes) {
        inTurn.addScopeResponse(scopeId, "题库" + scopeId, response);
    }
    // The service sorts a scope while the scope before it is still being parsed.
    QuestionBankReload ahead;
    std::vector<SortedScopeQuestions> sorted;
    // Called on the class and not on a reload, so sorting depends on the response alone. Comparing
    // with earlier scopes is left to addSortedScope, which is what allows a scope to be sorted
    // ahead of its turn.
    sorted.push_back(QuestionBankReload::sortScopeResponse(scopes[0].second));
    sorted.push_back(QuestionBankReload::sortScopeResponse(scopes[1].second));
    ahead.addSortedScope("16", "题库16", sorted[0]);
    sorted.push_back(QuestionBankReload::sortScopeResponse(scopes[2].second));
    // Sorting may run ahead, but the scopes must still be added in load order, because filtering
    // and numbering continue from the scope added before.
    ahead.addSortedScope("17", "题库17", sorted[1]);
    ahead.addSortedScope("18", "题库18", sorted[2]);

    const QuestionBankReloadResult expected = inTurn.finish(ids);
    const QuestionBankReloadResult result = ahead.finish(ids);
    // Spelling out the expected ids pins down the baseline; otherwise two equally wrong results
    // would pass the comparison that follows.
    EXPECT_EQ(questionIds(expected.bank.questions()),
              (Ids{"16_1", "16_2", "16_n3", "17_4", "18_5", "18_n6"}));
    EXPECT_EQ(idsAndNumbers(result.bank.questions()), idsAndNumbers(expected.bank.questions()));
    // The repeated id within the list of 16 counts once.
    EXPECT_EQ(result.loadMessage, QStringLiteral("题库16：已解析 3 / 4 题，部分题目格式不兼容"));
    EXPECT_EQ(result.loadMessage, expected.loadMessage);
}
