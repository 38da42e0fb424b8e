/*
 * Pins how raw JSON question objects become Question values and dedupe keys. Most tests take a
 * small usable object, override a member or two and parse it with _parseOne, while others call the
 * type, subject and key helpers directly or send a whole list through parseQuestionsFromApiList.
 * The tables record which key wins when several are present, and which values end the search or
 * let it go on. The last tests feed odd values and very deep nesting through the same entry
 * points, where nothing may throw and each parsed question must still be usable.
 */
#include "data/question_from_json.h"
#include "data/question_options.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::Json;
using veyra::Question;
using veyra::QuestionType;
using veyra::TrainingSubject;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A usable single-choice question to which a test adds or overrides members.
Json usableQuestion(const char* extraMembers = "{}") {
    // With no overrides the answer "B" selects the second option, so the base object parses and a
    // failure in a test comes from the members that test passed in.
    Json raw = Json::parse(R"({"question_text": "题干", "options_list": ["甲", "乙"],
                              "correct_answer": "B", "question_type": "single"})");
    const Json extra = Json::parse(extraMembers);
    // An override replaces the value but can't remove a key. Passing null leaves the key present
    // with a null value, which is a different case from an absent key.
    for (const auto& [key, value] : extra.items()) {
        raw[key] = value;
    }
    return raw;
}

// The scope is fixed at "16", which is why the ids expected from this helper start with "16_". The
// number matters to the id only when the object has no id of its own.
std::optional<Question> parseOne(const Json& raw, int number = 1,
                                 TrainingSubject subject = TrainingSubject::professional) {
    return veyra::_parseOne(raw, number, QStringLiteral("16"), subject);
}

} // namespace

TEST(QuestionFromJson, ParsesEveryField) {
    const Json raw = Json::parse(R"({
        "question_id": 77, "question_type": "多选题", "content": "  下列说法正确的是？\u3000",
        "options_list": [{"label": "a", "text": "甲"}, "乙", "丙"], "correct_answer": "A,C",
        "analysis": " 见规定 ", "difficulty": "2", "personal_attempts": 4,
        "personal_correct_rate": "0.85", "global_attempts": 9.9, "global_correct_rate": 1})");
    const auto q = parseOne(raw, 3, TrainingSubject::legal);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->id(), QStringLiteral("16_77"));
    EXPECT_EQ(q->subject(), TrainingSubject::legal);
    EXPECT_EQ(q->type(), QuestionType::multiple);
    EXPECT_EQ(q->scopeId(), QStringLiteral("16"));
    EXPECT_EQ(q->number(), 3);
    EXPECT_EQ(q->stem(), text("下列说法正确的是？"));
    EXPECT_EQ(q->options(), QStringList({text("A. 甲"), text("B. 乙"), text("C. 丙")}));
    EXPECT_EQ(q->correctOptions(), QStringList({text("A. 甲"), text("C. 丙")}));
    EXPECT_EQ(q->explanation(), text("见规定"));
    EXPECT_EQ(q->difficulty(), 2);
    EXPECT_EQ(q->personalAttempts(), 4);
    EXPECT_DOUBLE_EQ(q->personalCorrectRate(), 0.85);
    EXPECT_EQ(q->globalAttempts(), 9);
    EXPECT_DOUBLE_EQ(q->globalCorrectRate(), 1.0);
}

TEST(QuestionFromJson, DefaultsAndLenientStatistics) {
    // A question without any statistics still parses. Its explanation gets a placeholder text and
    // its difficulty is 1, not 0.
    const auto plain = parseOne(usableQuestion());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->explanation(), text("暂无解析"));
    EXPECT_EQ(plain->difficulty(), 1);
    EXPECT_EQ(plain->personalAttempts(), 0);
    EXPECT_EQ(plain->personalCorrectRate(), 0.0);
    EXPECT_EQ(plain->globalAttempts(), 0);
    EXPECT_EQ(plain->globalCorrectRate(), 0.0);

    // A null difficulty passes the search on to level, but an unreadable one such as "hard" ends
    // it and gives the default 1. Fractions are cut toward zero, so 2.7 gives 2 and -2.7 gives -2,
    // and numeric text may have spaces or a 0x prefix. A rate that can't be read, such as "85%" or
    // true, becomes 0, while a rate of 3 is kept as it is, with no clamping to 1.
    const struct {
        const char* members;
        qint64 difficulty;
        double personalRate;
    } cases[] = {
        {R"({"difficulty": 2.7})", 2, 0},
        {R"({"difficulty": "hard", "level": 3})", 1, 0},
        {R"({"difficulty": null, "level": "3"})", 3, 0},
        {R"({"level": " 0x10 "})", 16, 0},
        {R"({"difficulty": -2.7})", -2, 0},
        {R"({"personal_correct_rate": "85%"})", 1, 0},
        {R"({"personal_correct_rate": " 0.5 "})", 1, 0.5},
        {R"({"personal_correct_rate": 3})", 1, 3},
        {R"({"personal_correct_rate": true})", 1, 0},
    };
    for (const auto& c : cases) {
        const auto q = parseOne(usableQuestion(c.members));
        ASSERT_TRUE(q) << c.members;
        EXPECT_EQ(q->difficulty(), c.difficulty) << c.members;
        EXPECT_DOUBLE_EQ(q->personalCorrectRate(), c.personalRate) << c.members;
    }
}

TEST(QuestionFromJson, StemAndExplanationTakeTheFirstNonBlankKey) {
    const struct {
        const char* members;
        const char* stem;
        const char* explanation;
    } cases[] = {
        {R"({"question_text": " ", "content": "乙", "title": "丙"})", "乙", "暂无解析"},
        {R"({"question_text": null, "question_title": " 只在这里 "})", "只在这里", "暂无解析"},
        {R"({"question_text": 12})", "12", "暂无解析"},
        {R"({"explanation": "\u3000", "analysis": null, "resolve": "解"})", "题干", "解"},
        {R"({"parsing": "最后"})", "题干", "最后"},
        {R"({"explanation": false})", "题干", "false"},
    };
    for (const auto& c : cases) {
        const auto q = parseOne(usableQuestion(c.members));
        ASSERT_TRUE(q) << c.members;
        EXPECT_EQ(q->stem(), text(c.stem)) << c.members;
        EXPECT_EQ(q->explanation(), text(c.explanation)) << c.members;
    }
}

TEST(QuestionFromJson, Ids) {
    // Only null or a missing key moves the search on to the next id key. An empty string is taken
    // as an id, so "id": "" beats question_id 5 and gives "16_". With no id at all the question's
    // number is used after an "n", as in "16_n3", and the number 5.0 keeps its decimal in the
    // text.
    const struct {
        const char* members;
        int number;
        const char* id;
    } cases[] = {
        {R"({"question_id": 77})", 1, "16_77"},
        {"{}", 3, "16_n3"},
        {R"({"id": "", "question_id": 5})", 1, "16_"},
        {R"({"id": null, "question_id": null, "pk": "p9"})", 1, "16_p9"},
        {R"({"id": 5.0})", 1, "16_5.0"},
    };
    for (const auto& c : cases) {
        const auto q = parseOne(usableQuestion(c.members), c.number);
        ASSERT_TRUE(q) << c.members;
        EXPECT_EQ(q->id(), text(c.id)) << c.members;
    }
    // The raw id comes without the scope prefix, and nullopt tells "no id" apart from an id that
    // is empty text.
    EXPECT_EQ(veyra::apiQuestionRawId(Json::parse(R"({"pk": true})")), QStringLiteral("true"));
    EXPECT_EQ(veyra::apiQuestionRawId(Json::parse(R"({"id": null})")), std::nullopt);
}

TEST(QuestionFromJson, QuestionTypes) {
    // The judge formats win over question_type, whereas "choice" only supplies single when no type
    // was found, so it can't rescue "essay". Integers 1 to 4 are accepted, but 2.0 and true are
    // not, and the text "4" is refused although "1" works. When a text names two types, indefinite
    // beats multiple and single beats multiple. The first non-null type key decides even if it is
    // unknown: "type": "x" hides a usable category. Category 2 is skipped because it may mean a
    // subject, but 3 can't, so it gives indefinite.
    const struct {
        const char* raw;
        std::optional<QuestionType> type;
    } cases[] = {
        {R"({"options_format": "judge", "question_type": "single"})", QuestionType::judge},
        {R"({"options_format": "Judgment"})", QuestionType::judge},
        {R"({"question_type": 4})", QuestionType::judge},
        {R"({"question_type": "4"})", std::nullopt},
        {R"({"question_type": "1"})", QuestionType::single},
        {R"({"question_type": 1})", QuestionType::single},
        {R"({"question_type": 2})", QuestionType::multiple},
        {R"({"question_type": 3})", QuestionType::indefinite},
        {R"({"question_type": 5})", std::nullopt},
        {R"({"question_type": 2.0})", std::nullopt},
        {R"({"question_type": 2.5})", std::nullopt},
        {R"({"question_type": true})", std::nullopt},
        {R"({"question_type": "多选（不定项）"})", QuestionType::indefinite},
        {R"({"question_type": "单选/多选"})", QuestionType::single},
        {R"({"question_type": "Radio"})", QuestionType::single},
        {R"({"question_type": "MULTI_CHOICE"})", QuestionType::multiple},
        {R"({"question_type": "多选题"})", QuestionType::multiple},
        {R"({"question_type": "indefinite_choice"})", QuestionType::indefinite},
        {R"({"question_type": "True_False"})", QuestionType::judge},
        {R"({"question_type": "判断题"})", QuestionType::judge},
        {R"({"question_type": "essay"})", std::nullopt},
        {R"({"question_type": null, "type": "boolean"})", QuestionType::judge},
        {R"({"q_type": 2})", QuestionType::multiple},
        {R"({"type": "x", "category": "单选"})", std::nullopt},
        {R"({"category": 2})", std::nullopt},
        {R"({"category": 2, "options_format": "choice"})", QuestionType::single},
        {R"({"category": 3})", QuestionType::indefinite},
        {R"({"category": "单选题"})", QuestionType::single},
        {R"({"category": "法律法规"})", std::nullopt},
        {R"({"category": "法律法规", "options_format": "CHOICE"})", QuestionType::single},
        {R"({"options_format": "choice", "question_type": "essay"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::_parseQuestionType(Json::parse(c.raw)), c.type) << c.raw;
    }
}

TEST(QuestionFromJson, Subjects) {
    // Unlike the type search, an unrecognised value here lets later keys be tried, as "法医"
    // followed by type_name "能力" shows. Subject outranks category, and module outranks the
    // is_legal flag. Numbers are cut to integers, so 2.9 counts as 2, and true counts as 1. Flags
    // can only say legal: a false or 0 flag moves on to the next and never means professional.
    // Legal wins when a text names both, as in "法律专业".
    const struct {
        const char* raw;
        std::optional<TrainingSubject> subject;
    } cases[] = {
        {R"({"subject": "专业能力"})", TrainingSubject::professional},
        {R"({"subject": 1})", TrainingSubject::legal},
        {R"({"subject": 2.9})", TrainingSubject::professional},
        {R"({"subject": -1.5})", std::nullopt},
        {R"({"subject": 3})", std::nullopt},
        {R"({"subject": true})", TrainingSubject::legal},
        {R"({"subject": false, "is_law": "Yes"})", TrainingSubject::legal},
        {R"({"subject": "法医临床"})", std::nullopt},
        {R"({"subject": " LAW\u3000"})", TrainingSubject::legal},
        {R"({"subject": "法律专业"})", TrainingSubject::legal},
        {R"({"subject": "2"})", TrainingSubject::professional},
        {R"({"subject": "Pro"})", TrainingSubject::professional},
        {R"({"subject": "program"})", std::nullopt},
        {R"({"subject": ["law"]})", TrainingSubject::legal},
        {R"({"subject": "法医", "type_name": "能力"})", TrainingSubject::professional},
        {R"({"category": "法律法规", "subject": "专业"})", TrainingSubject::professional},
        {R"({"module": 2, "is_legal": 1})", TrainingSubject::professional},
        {R"({"is_legal": 0, "legal_knowledge": "true"})", TrainingSubject::legal},
        {R"({"is_legal": false})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::inferQuestionSubject(Json::parse(c.raw)), c.subject) << c.raw;
    }
    // The word "law" matches anywhere in the text, even inside "flaw". The professional "pro" is
    // stricter, since "program" in the table above gives no subject.
    EXPECT_TRUE(veyra::_isLegalSubjectText(QStringLiteral("flaw")));
    EXPECT_TRUE(veyra::_isProfessionalSubjectText(text("能力")));
    // The helper takes a pointer, so the number needs a named object whose address can be passed.
    // A null pointer is a permitted argument and gives false.
    const Json two = 2;
    EXPECT_TRUE(veyra::_looksLikeSubjectCategory(&two));
    EXPECT_FALSE(veyra::_looksLikeSubjectCategory(nullptr));
}

TEST(QuestionFromJson, RejectedQuestions) {
    // Each entry spoils one part of a usable question: its type, stem, options or answer. Any one
    // of them is enough for nullopt. In the last entry the answer "2" isn't read as the position
    // of the second option, and since no option is labelled or worded that way, nothing matches.
    const char* rejected[] = {
        R"({"question_type": "essay"})",
        R"({"question_text": " \u3000 "})",
        R"({"options_list": null})",
        R"({"options_list": [], "options": " "})",
        R"({"correct_answer": "Z"})",
        R"({"correct_answer": null})",
        R"({"question_type": "single", "correct_answer": "2", "options_list": ["甲", "乙"]})",
    };
    for (const char* members : rejected) {
        EXPECT_FALSE(parseOne(usableQuestion(members))) << members;
    }
    // A judge question may come without options. It then gets the fixed pair √ and ×, and the
    // answer "对" is matched to the first. The stem and answer also arrive here under other keys
    // than in the usable base.
    const auto judge = parseOne(Json::parse(R"({"stem": "对吗", "question_type": 4,
                                                "answer": "对"})"));
    ASSERT_TRUE(judge);
    EXPECT_EQ(judge->options(), QStringList({text("A. √"), text("B. ×")}));
    EXPECT_EQ(judge->correctOptions(), QStringList({text("A. √")}));
}

TEST(QuestionFromJson, ListNumbersOnlyParsedQuestions) {
    // Six entries go in and three come out. The text, the null and the essay question use up no
    // number, so starting from 5 the survivors get 5, 6 and 7.
    Json list = Json::array();
    list.push_back(usableQuestion(R"({"question_id": 1})"));
    list.push_back("不是对象");
    list.push_back(usableQuestion(R"({"question_id": 2, "question_type": "essay"})"));
    list.push_back(usableQuestion(R"({"question_id": 3, "subject": "法律法规"})"));
    list.push_back(nullptr);
    list.push_back(usableQuestion("{}"));
    const QList<Question> questions = veyra::parseQuestionsFromApiList(
        list, QStringLiteral("16"), 5, TrainingSubject::professional);
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0].id(), QStringLiteral("16_1"));
    EXPECT_EQ(questions[0].number(), 5);
    // The subject passed to the call is only a fallback. The first question names none and takes
    // it, while the second carries "法律法规" and becomes legal.
    EXPECT_EQ(questions[0].subject(), TrainingSubject::professional);
    EXPECT_EQ(questions[1].id(), QStringLiteral("16_3"));
    EXPECT_EQ(questions[1].number(), 6);
    EXPECT_EQ(questions[1].subject(), TrainingSubject::legal);
    // The last entry has no id, so its id is made from the number it was given in the list.
    // Counting rejected entries would change this id as well as the number.
    EXPECT_EQ(questions[2].id(), QStringLiteral("16_n7"));
    EXPECT_EQ(questions[2].number(), 7);

    // Anything but an array gives an empty result. The third value is a JSON string that holds
    // "[]", and it isn't decoded into a list at this level.
    for (const char* notList : {"{}", "null", "\"[]\"", "[]"}) {
        EXPECT_TRUE(veyra::parseQuestionsFromApiList(Json::parse(notList), QStringLiteral("1"), 1,
                                                     TrainingSubject::legal)
                        .isEmpty())
            << notList;
    }
}

TEST(QuestionFromJson, RawDedupeKeys) {
    // Keys have the form subject|kind|value. As in _parseOne an empty id still counts as an id,
    // giving "legal|id|", while null falls through to the trimmed stem. A stem that is a number is
    // turned into text first.
    const struct {
        const char* raw;
        TrainingSubject subject;
        const char* key;
    } cases[] = {
        {R"({"question_id": 77, "question_text": "题"})", TrainingSubject::legal, "legal|id|77"},
        {R"({"id": "", "question_text": "题"})", TrainingSubject::legal, "legal|id|"},
        {R"({"id": null, "title": " 题目 "})", TrainingSubject::professional,
         "professional|text|题目"},
        {R"({"question_text": "  ", "question": 5})", TrainingSubject::legal, "legal|text|5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::questionDedupeKey(Json::parse(c.raw), c.subject), text(c.key)) << c.raw;
    }

    // Without id and without a stem among the five keys, each object is its own key.
    const Json list = Json::parse(R"([{"question_title": "同"}, {"question_title": "同"}])");
    // The two objects have equal contents, so differing keys show that contents play no part in
    // this kind. The list is left unchanged between the calls, and asking again about the same
    // element must repeat its key.
    const QString first = veyra::questionDedupeKey(list[0], TrainingSubject::legal);
    const QString second = veyra::questionDedupeKey(list[1], TrainingSubject::legal);
    EXPECT_TRUE(first.startsWith(QStringLiteral("legal|obj|0x"))) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, veyra::questionDedupeKey(list[0], TrainingSubject::legal));
}

TEST(QuestionFromJson, ParsedDedupeKeys) {
    // Only the id, scope and stem affect the keys below, so the other fields are fixed at plain
    // values.
    auto question = [](const char* id, const char* scopeId, const char* stem) {
        return Question(text(id), TrainingSubject::legal, QuestionType::single, text(scopeId), 1,
                        text(stem), {text("A. 甲")}, {text("A. 甲")}, text("暂无解析"), 1, 0, 0, 0,
                        0);
    };
    // The id is used only if it starts with the scope and an underscore and something is left
    // after them: "16_77" in scope "16" gives 77. With scope "1" the prefix would be "1_", which
    // doesn't fit, so the trimmed stem is used. A rest that starts with "n" is treated as a
    // made-up number and also gives way to the stem, as does an empty rest. If the stem is blank
    // too, the whole id becomes the key, without a subject.
    const struct {
        Question question;
        const char* key;
    } cases[] = {
        {question("16_77", "16", "题"), "legal|id|77"},
        {question("16_n3", "16", " 题 "), "legal|text|题"},
        {question("16_nx", "16", "题"), "legal|text|题"},
        {question("16_", "16", "题"), "legal|text|题"},
        {question("16_77", "1", "题"), "legal|text|题"},
        {question("16_77", "16_7", "题"), "legal|text|题"},
        {question("x", "16", " "), "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::questionDedupeKeyFromQuestion(c.question), text(c.key))
            << c.question.id().toStdString();
    }
    // The same server question delivered for two scopes has one key at both levels.
    const Json raw = usableQuestion(R"({"question_id": 8})");
    // The parsed ids are "16_8" and "3_8", with different numbers as well. Removing each
    // question's own scope leaves 8 in both, so both keys are "legal|id|8", the same as the key of
    // the raw object.
    const auto fromScope16 = veyra::_parseOne(raw, 1, QStringLiteral("16"), TrainingSubject::legal);
    const auto fromScope3 = veyra::_parseOne(raw, 9, QStringLiteral("3"), TrainingSubject::legal);
    ASSERT_TRUE(fromScope16 && fromScope3);
    EXPECT_EQ(veyra::questionDedupeKeyFromQuestion(*fromScope16),
              veyra::questionDedupeKeyFromQuestion(*fromScope3));
    EXPECT_EQ(veyra::questionDedupeKeyFromQuestion(*fromScope16),
              veyra::questionDedupeKey(raw, TrainingSubject::legal));
}

TEST(QuestionFromJson, HostileValuesInEveryMemberNeverThrow) {
    // These are the member names tried one at a time, covering id, stem, explanation, statistics,
    // type, subject, options and answer. A key newly read by the parser needs adding here to be
    // covered.
    const char* keys[] = {"id",
                          "question_id",
                          "pk",
                          "question_text",
                          "content",
                          "title",
                          "stem",
                          "question",
                          "question_content",
                          "question_title",
                          "explanation",
                          "analysis",
                          "resolve",
                          "answer_analysis",
                          "parsing",
                          "difficulty",
                          "level",
                          "personal_attempts",
                          "personal_correct_rate",
                          "global_attempts",
                          "global_correct_rate",
                          "options_format",
                          "question_type",
                          "type",
                          "q_type",
                          "category",
                          "subject",
                          "question_subject",
                          "knowledge_type",
                          "category_type",
                          "question_category",
                          "knowledge_category",
                          "module",
                          "module_type",
                          "question_module",
                          "exam_subject",
                          "subject_type",
                          "question_belong",
                          "belong",
                          "belong_type",
                          "knowledge_type_name",
                          "type_name",
                          "is_legal",
                          "is_legal_knowledge",
                          "legal_knowledge",
                          "is_law",
                          "options_list",
                          "options_text",
                          "options",
                          "choices",
                          "correct_answer",
                          "correct_answers",
                          "answer",
                          "answers",
                          "standard_answer",
                          "right_answer"};
    // Besides wrong types, the values include numbers at the ends of the 64-bit ranges and beyond
    // them, blank text made of unusual characters, labels without any text, and strings that look
    // like JSON lists, both complete and broken off.
    const char* values[] = {"null",
                            "true",
                            "false",
                            "0",
                            "-1",
                            "1",
                            "2",
                            "4",
                            "1.5",
                            "-0.0",
                            "1e308",
                            "-1e308",
                            "18446744073709551615",
                            "-9223372036854775808",
                            "123456789012345678901234567890",
                            R"("")",
                            R"(" ")",
                            R"("\u3000\ufeff")",
                            R"("A")",
                            R"("A. ")",
                            R"("\u2028")",
                            R"("\ud83d\ude00 A. x")",
                            R"("[")",
                            R"("[[[]]]")",
                            R"("[{}]")",
                            R"("0x")",
                            R"("0xFFFFFFFFFFFFFFFFFF")",
                            "[]",
                            "[null]",
                            "[[], {}, 1.5, \"A\"]",
                            "{}",
                            R"({"label": {}, "text": []})"};
    // Each pair of key and value is tried in both a usable object and a bare one. The first shows
    // what one odd member does to a good question, and the second reaches the paths where the
    // other members are missing.
    Json list = Json::array();
    for (const char* base : {"{}", R"({"question_text": "题", "question_type": 4})"}) {
        for (const char* key : keys) {
            for (const char* value : values) {
                Json raw = usableQuestion(base);
                raw[key] = Json::parse(value);
                list.push_back(raw);
                Json bare = Json::parse(base);
                bare[key] = Json::parse(value);
                list.push_back(bare);
            }
        }
    }
    // Many of these objects are rejected, which is fine. The ones that do parse must hold a stem,
    // options and at least one correct option.
    EXPECT_NO_THROW({
        const QList<Question> questions = veyra::parseQuestionsFromApiList(
            list, QStringLiteral("1"), 1, TrainingSubject::professional);
        for (const Question& q : questions) {
            EXPECT_FALSE(q.stem().isEmpty());
            EXPECT_FALSE(q.options().isEmpty());
            // An empty list would make the loop below check nothing, so it has to fail here.
            ASSERT_FALSE(q.correctOptions().isEmpty());
            for (const QString& correct : q.correctOptions()) {
                // Correct options must be the exact texts of entries in the options list, label
                // included.
                EXPECT_TRUE(q.options().contains(correct));
            }
            veyra::questionDedupeKeyFromQuestion(q);
        }
        for (const Json& raw : list) {
            // Raw keys are taken from the rejected objects too, since questionDedupeKey works
            // before any parsing and must cope with whatever is in the list.
            veyra::questionDedupeKey(raw, TrainingSubject::legal);
        }
    });
}

TEST(QuestionFromJson, DeepNestingNeverThrows) {
    // A function that calls itself once per level would need 100000 stack frames here, so code
    // that handles these values needs a depth limit or a loop.
    const int depth = 100000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    for (const char* key : {"question_text", "options_list", "options", "correct_answer", "subject",
                            "question_type", "id"}) {
        Json raw = usableQuestion();
        raw[key] = Json::parse(nested);
        // The object is moved into the list because copying a Json value recurses through its
        // levels, and the copy itself could then exhaust the stack.
        EXPECT_NO_THROW({
            Json list = Json::array();
            list.push_back(std::move(raw));
            veyra::parseQuestionsFromApiList(list, QStringLiteral("1"), 1, TrainingSubject::legal);
            veyra::questionDedupeKey(list[0], TrainingSubject::legal);
        }) << key;
    }
    // This builds a JSON string that contains the brackets and doesn't parse them, so the decoding
    // happens inside _decodeJsonList. The local name hides the text() helper in this scope.
    const Json text = Json(nested);
    EXPECT_NO_THROW(veyra::_decodeJsonList(&text));
}
