/*
 * Pins down how the JSON of a question becomes option lines such as "A. 甲", and how its recorded
 * answer picks lines from that list. _parseOptions uses a structured list when that yields a line,
 * otherwise splits free text, and gives a judge question the pair √ and × when nothing else is
 * found. _parseCorrectAnswers turns the answer into keys and takes the option lines whose
 * questionOptionKey is among them. Because labels, keys and answers lean on each other, a changed
 * label rule can show up in several tables at once.
 */
#include "data/question_from_json.h"
#include "data/question_options.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::Json;
using veyra::QuestionType;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QStringList lines(std::initializer_list<const char*> utf8Lines) {
    QStringList result;
    for (const char* line : utf8Lines) {
        result.append(text(line));
    }
    return result;
}

// The type is passed beside the JSON, not read from it, so a case can make the two disagree, as
// with "question_type": 4 and QuestionType::judge. Malformed JSON throws here, which is why broken
// list text is written as a string inside valid JSON.
QStringList optionsOf(const char* rawJson, QuestionType type = QuestionType::single) {
    return veyra::_parseOptions(Json::parse(rawJson), type);
}

QStringList correctOf(const char* rawJson, const QStringList& options,
                      QuestionType type = QuestionType::single) {
    return veyra::_parseCorrectAnswers(Json::parse(rawJson), options, type);
}

// "A. 1 B. 2 ..." with `count` inline options, lettered A to Z and then from A again.
QString inlineOptions(int count) {
    QStringList pieces;
    for (int i = 0; i < count; ++i) {
        // i % 26 wraps the letter while the number runs on: 25 gives "Z. o25", 26 gives "A. o26".
        // The number tells pieces with the same letter apart.
        pieces.append(QStringLiteral("%1. o%2").arg(QChar(u'A' + i % 26)).arg(i));
    }
    return pieces.join(u' ');
}

} // namespace

// After trimming, a leading mark gives ✓ or ✕, a single letter with a delimiter gives that letter,
// and otherwise the first word is taken in upper case, less one trailing delimiter. So "ab:" gives
// "AB", while "word.." loses one full stop and gives "WORD.". "A：甲" holds neither a delimiter nor
// a blank and stays whole.
TEST(QuestionOptionKey, KeysOfLines) {
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"A. √", "A"},
        {"b．乙", "B"},             // full-width full stop
        {"c、丙", "C"},             // ideographic comma
        {"d:", "D"},                // a letter and a delimiter alone
        {"\ufeff\u3000E. x ", "E"}, // trimmed first
        {"√", "✓"},
        {"√ 正确", "✓"},
        {"✓对", "✓"},
        {"×", "✕"},
        {"✕ 错误", "✕"},
        {"甲 乙", "甲"},
        {"甲\u3000乙", "甲"},
        {"ab:", "AB"},
        {"x. y", "X"},
        {"A：甲", "A：甲"}, // the full-width colon is no delimiter
        {"A 甲", "A"},      // a blank is no delimiter for the key: first word
        {"word.", "WORD"},  // one trailing delimiter removed
        {"word..", "WORD."},
        {"straße", "STRASSE"}, // the first word is upper-cased as text
        {"", ""},
        {" \u3000\ufeff", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::questionOptionKey(text(c.line)), text(c.key)) << c.line;
    }
}

TEST(QuestionOptions, FormatOptionLabel) {
    const struct {
        const char* label;
        const char* text;
        const char* line;
    } cases[] = {
        {"b", "乙", "B. 乙"},
        {" c ", "\u3000丙 ", "C. 丙"},
        {"A.", "甲", "A.. 甲"}, // the label's own full stop stays
        {"c", "", "C."},
        {"", "", ""},
        {"", "甲", "甲"},
        {"A", "✓", "A. √"},
        {"A", "√", "A. √"},
        {"B", "✕", "B. ×"},
        {"B", "×", "B. ×"},
        {"A", "c. 丙", "C. 丙"}, // the text's own letter wins
        {"A", "b:: 乙", "B. 乙"},
        {"", "I think so", "I. think so"},
        {"A", "b：乙", "A. b：乙"},
        {"", "x.", "X. "}, // a letter and delimiter alone keep the blank of the line form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::_formatOptionLabel(text(c.label), text(c.text)), text(c.line))
            << c.label << " / " << c.text;
    }
}

// The list may be an array or a string holding one. An object with no known field still makes a
// line from its position: {"x": 1} in third place gives "C.". A null label gives way to key, and
// numbers are taken as text, so 3 and 4.5 give "3. 4.5".
TEST(QuestionOptions, StructuredList) {
    const struct {
        const char* raw;
        QStringList expected;
    } cases[] = {
        {R"({"options_list": ["甲", "乙"]})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": "[\"甲\", \"乙\"]"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": [{"label": "b", "text": "乙"}]})", lines({"B. 乙"})},
        {R"({"options_list": [{}, "乙", {"x": 1}]})", lines({"A.", "B. 乙", "C."})},
        {R"({"options_list": [{"label": "A.", "text": "甲"}]})", lines({"A.. 甲"})},
        {R"({"options_list": ["I think so"]})", lines({"I. think so"})},
        {R"({"options_list": [{"key": "c", "content": "丙"}, {"option": "d", "value": "丁"}]})",
         lines({"C. 丙", "D. 丁"})},
        {R"({"options_list": [{"title": "戊", "label": null, "key": "e"}]})", lines({"E. 戊"})},
        {R"({"options_list": [{"label": 3, "text": 4.5}]})", lines({"3. 4.5"})},
        // Skipped entries still take their position.
        {R"({"options_list": [1, null, true, " ", "丁"]})", lines({"E. 丁"})},
        {R"({"options_list": ["C、丙", "d 丁"]})", lines({"C. 丙", "D. 丁"})},
        // A line terminator inside the text: the letter is still the text's own.
        {"{\"options_list\": [\"x\", \"C. \\u4e19\\u2028\\u4e01\"]}",
         lines({"A. x", "C. 丙\u2028丁"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsOf(c.raw), c.expected) << c.raw;
    }
}

// Position letters run out after 26 entries. An empty 27th object then has neither letter nor text
// and drops out, so 27 objects give 26 lines; a 27th text still has itself to show and stays as
// bare "t26".
TEST(QuestionOptions, StructuredListPositionsEndAtZ) {
    Json objects = Json::array();
    Json texts = Json::array();
    for (int i = 0; i < 27; ++i) {
        objects.push_back(Json::object());
        texts.push_back("t" + std::to_string(i));
    }
    const QStringList fromObjects = veyra::_parseOptionsFromList(&objects);
    ASSERT_EQ(fromObjects.size(), 26);
    EXPECT_EQ(fromObjects.back(), QStringLiteral("Z."));

    const QStringList fromTexts = veyra::_parseOptionsFromList(&texts);
    ASSERT_EQ(fromTexts.size(), 27);
    EXPECT_EQ(fromTexts[25], QStringLiteral("Z. t25"));
    EXPECT_EQ(fromTexts[26], QStringLiteral("t26")) << "no position letter after Z";
}

// A structured list is usable once one entry gives a line, and the options text is then ignored.
// In [1, {}] the number is skipped but the object takes its position, so the result is just "B.".
// In [" ", 2] no entry gives a line, and the words in options are split instead.
TEST(QuestionOptions, UnusableStructuredListFallsThrough) {
    const struct {
        const char* raw;
        QStringList expected;
    } cases[] = {
        {R"({"options_list": "not json", "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": "{\"a\": 1}", "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": [], "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": [1, {}], "options": "甲 乙"})", lines({"B."})},
        {R"({"options_list": [" ", 2], "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": "  ", "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
        {R"({"options_list": 5, "options": "甲 乙"})", lines({"A. 甲", "B. 乙"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsOf(c.raw), c.expected) << c.raw;
    }
}

TEST(QuestionOptions, FreeText) {
    const struct {
        const char* raw;
        QuestionType type;
        QStringList expected;
    } cases[] = {
        // Judge reading: lines keep their own letters and their order.
        {R"({"options_text": "B. 错误\nA. 正确"})", QuestionType::judge,
         lines({"B. 错误", "A. 正确"})},
        {R"({"options_text": "正确\r\n\r\n错误"})", QuestionType::judge,
         lines({"A. 正确", "B. 错误"})},
        {R"({"options_text": "B. 错误\nA. 正确", "options_format": "JUDGMENT"})",
         QuestionType::single, lines({"B. 错误", "A. 正确"})},
        {R"({"options_text": "B. 错误\nA. 正确", "type": "Judgment"})", QuestionType::single,
         lines({"B. 错误", "A. 正确"})},
        // Otherwise several lines are relabelled by position.
        {R"({"options_text": "B. 错误\nA. 正确"})", QuestionType::single,
         lines({"A. 错误", "B. 正确"})},
        {R"({"options_text": "A、甲\nC．乙\n丙"})", QuestionType::single,
         lines({"A. 甲", "B. 乙", "C. 丙"})},
        {R"({"options_text": "  \n A 甲 \n\n b:乙 "})", QuestionType::multiple,
         lines({"A. 甲", "B. 乙"})},
        // A line whose text crosses a line separator keeps its own letter.
        {"{\"options_text\": \"C. \\u7532\\u2028\\u4e59\\nD. \\u4e01\"}", QuestionType::single,
         lines({"C. 甲\u2028乙", "B. 丁"})},
        // One line with inline letters.
        {R"({"options_text": "A. 甲 B. 乙 C. 丙"})", QuestionType::single,
         lines({"A. 甲", "B. 乙", "C. 丙"})},
        {"{\"options_text\": \"\\u9898 a.\\u7532\\u3000c:\\u4e59\"}", QuestionType::single,
         lines({"A. 题", "A. 甲", "C. 乙"})},
        {R"({"options_text": "A. 甲 B."})", QuestionType::single, lines({"A. 甲", "B. "})},
        // One line of words.
        {R"({"options_text": "甲 乙 丙"})", QuestionType::single,
         lines({"A. 甲", "B. 乙", "C. 丙"})},
        {"{\"options_text\": \"\\u7532\\ufeff\\u4e59\"}", QuestionType::single,
         lines({"A. 甲", "B. 乙"})},
        {R"({"options_text": "A. 甲 乙"})", QuestionType::single, lines({"A. 甲 乙"})},
        {R"({"options_text": "A 甲 乙"})", QuestionType::single, lines({"A. 甲 乙"})},
        {R"({"options_text": "A：甲 B：乙"})", QuestionType::single,
         lines({"A. A：甲", "B. B：乙"})},
        {R"({"options_text": "甲"})", QuestionType::single, lines({"A. 甲"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsOf(c.raw, c.type), c.expected) << c.raw;
    }
}

// Looks at the label and text pairs before they are formatted. Letters given by position stop at
// Z, so 30 lines or 30 words yield 26 items, the last being o25.
TEST(QuestionOptions, FreeTextLimits) {
    QStringList many;
    for (int i = 0; i < 30; ++i) {
        many.append(QStringLiteral("o%1").arg(i));
    }
    for (const QString& joiner : {QStringLiteral("\n"), QStringLiteral(" ")}) {
        const auto items = veyra::_parseOptionsFallback(many.join(joiner), u"single");
        ASSERT_EQ(items.size(), 26) << joiner.toStdString();
        EXPECT_EQ(items.back(), (veyra::_OptionItem{QStringLiteral("Z"), QStringLiteral("o25")}));
    }
    EXPECT_EQ(veyra::_parseOptionsFallback(many.join(u'\n'), u"judge").size(), 26);

    // Inline options with their own letters are all kept, also after the 26th; a piece after the
    // 26th without a letter of its own has no position letter to take and is dropped.
    const auto lettered = veyra::_parseOptionsFallback(inlineOptions(28), u"single");
    ASSERT_EQ(lettered.size(), 28);
    EXPECT_EQ(lettered[27], (veyra::_OptionItem{QStringLiteral("B"), QStringLiteral("o27")}));
    // The closing "A." has no text after it and so does not count as lettered; as the 27th piece
    // it finds no position letter left.
    const auto dangling =
        veyra::_parseOptionsFallback(inlineOptions(26) + QStringLiteral(" A."), u"single");
    EXPECT_EQ(dangling.size(), 26);
    // The same kind of piece in second place takes B by position and keeps "B." as its text.
    // Formatting reads the letter out of that text again, which is how this input ends as "B. " in
    // the free-text table.
    const auto early = veyra::_parseOptionsFallback(u"A. 甲 B.", u"single");
    EXPECT_EQ(early.back(), (veyra::_OptionItem{QStringLiteral("B"), QStringLiteral("B.")}));
    EXPECT_TRUE(veyra::_parseOptionsFallback(u" \u3000 ", u"single").isEmpty());
}

// A null options passes the search on to choices, but a value of the wrong kind, such as 5, ends
// it: the result is empty or, for a judge question, the default pair. options_format "judgment"
// brings that default too, while "judge" does not. A text without a letter stays bare in the
// legacy list, whereas options_list would give it its position letter.
TEST(QuestionOptions, OptionsChoicesAndDefaults) {
    const struct {
        const char* raw;
        QuestionType type;
        QStringList expected;
    } cases[] = {
        // The options text is split with the plain type text, even for a judge question.
        {R"({"options": "B. 错误\nA. 正确", "question_type": 4})", QuestionType::judge,
         lines({"A. 错误", "B. 正确"})},
        {R"({"options": "B. 错误\nA. 正确", "question_type": "judge"})", QuestionType::judge,
         lines({"B. 错误", "A. 正确"})},
        {R"({"options": null, "choices": "甲 乙"})", QuestionType::single,
         lines({"A. 甲", "B. 乙"})},
        {R"({"options": 5, "choices": "甲 乙"})", QuestionType::single, {}},
        {R"({"options": 5, "choices": "甲 乙"})", QuestionType::judge, lines({"A. √", "B. ×"})},
        {R"({"options": " "})", QuestionType::single, {}},
        {R"({"options": []})", QuestionType::single, {}},
        {R"({})", QuestionType::single, {}},
        {R"({})", QuestionType::judge, lines({"A. √", "B. ×"})},
        {R"({"options_format": "judgment"})", QuestionType::single, lines({"A. √", "B. ×"})},
        {R"({"options_format": "judge"})", QuestionType::single, {}},
        {R"({"options_text": 5, "options": ["甲"]})", QuestionType::single, lines({"甲"})},
        // Legacy list: texts stay unlabelled, objects keep even an empty line.
        {R"({"options": ["甲", "b. 乙", {"label": "c", "text": "丙"}, {"key": "d", "content": "丁"},
                         {}, 5, null]})",
         QuestionType::single, lines({"甲", "B. 乙", "C. 丙", "D. 丁", ""})},
        {R"({"choices": [7]})", QuestionType::single, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsOf(c.raw, c.type), c.expected) << c.raw;
    }
    EXPECT_EQ(veyra::_questionTypeString(Json::parse(R"({"type": "Judge", "q_type": 1})")),
              QStringLiteral("judge"));
    // question_type goes before type, and a number becomes its digits, not a type name. That is
    // why "question_type": 4 above does not bring the judge reading.
    EXPECT_EQ(veyra::_questionTypeString(Json::parse(R"({"question_type": 2, "type": "x"})")),
              QStringLiteral("2"));
    EXPECT_EQ(veyra::_questionTypeString(Json::parse(R"({"q_type": 1})")),
              QStringLiteral("single"));
}

// An array comes back as the caller's own object, compared here by address, so it has to outlive
// the result. Text gives a list when it parses to an array.
TEST(QuestionOptions, DecodeJsonList) {
    const Json array = Json::parse("[1]");
    EXPECT_EQ(veyra::_decodeJsonList(&array).list, &array);
    const Json listText = Json::parse(R"(" [\"x\"] ")");
    const auto decoded = veyra::_decodeJsonList(&listText);
    ASSERT_NE(decoded.list, nullptr);
    EXPECT_EQ(*decoded.list, Json::parse(R"(["x"])"));
    for (const char* other : {R"("{}")", R"("[1")", R"("")", "5", "{}", "true"}) {
        const Json value = Json::parse(other);
        EXPECT_EQ(veyra::_decodeJsonList(&value).list, nullptr) << other;
    }
    EXPECT_EQ(veyra::_decodeJsonList(nullptr).list, nullptr);
}

// Chosen lines follow the order of the options, not of the answer: "c、a" gives A, then C. For a
// judge question, 1 yields the keys ✓ and A; with options lettered C and D neither fits, so 1 is
// read as a position counted from one and picks "C. 对". 0 names no position and "3 x" is no plain
// number, so both give nothing.
TEST(QuestionOptions, CorrectAnswers) {
    const QStringList abcd = lines({"A. 甲", "B. 乙", "C. 丙", "D. 丁"});
    const QStringList judgeDefault = lines({"A. √", "B. ×"});
    const QStringList twoTexts = lines({"A. 甲", "B. 乙"});
    const struct {
        const char* raw;
        QStringList options;
        QuestionType type;
        QStringList expected;
    } cases[] = {
        {R"({"correct_answer": "A,C"})", abcd, QuestionType::multiple, lines({"A. 甲", "C. 丙"})},
        {R"({"correct_answer": "AC"})", abcd, QuestionType::multiple, lines({"A. 甲", "C. 丙"})},
        {R"({"correct_answer": ["A", "C"]})", abcd, QuestionType::multiple,
         lines({"A. 甲", "C. 丙"})},
        {R"({"correct_answer": "c、a"})", abcd, QuestionType::multiple, lines({"A. 甲", "C. 丙"})},
        {R"({"correct_answer": null, "answers": "d"})", abcd, QuestionType::single,
         lines({"D. 丁"})},
        {R"({"right_answer": "B"})", abcd, QuestionType::single, lines({"B. 乙"})},
        {R"({"correct_answer": "乙"})", twoTexts, QuestionType::single, lines({"B. 乙"})},
        {R"({"correct_answer": "选乙，丙"})", abcd, QuestionType::multiple,
         lines({"B. 乙", "C. 丙"})},
        {R"({"correct_answer": "B. 乙"})", abcd, QuestionType::single, lines({"B. 乙"})},
        {R"({"correct_answer": "正确"})", judgeDefault, QuestionType::judge, lines({"A. √"})},
        {R"({"correct_answer": "错"})", judgeDefault, QuestionType::judge, lines({"B. ×"})},
        {R"({"correct_answer": "1"})", judgeDefault, QuestionType::judge, lines({"A. √"})},
        {R"({"correct_answer": 0})", judgeDefault, QuestionType::judge, lines({"B. ×"})},
        {R"({"correct_answer": true})", judgeDefault, QuestionType::judge, lines({"A. √"})},
        {R"({"correct_answer": "No"})", judgeDefault, QuestionType::judge, lines({"B. ×"})},
        {R"({"correct_answer": "√"})", judgeDefault, QuestionType::judge, lines({"A. √"})},
        {R"({"correct_answer": "×"})", lines({"正确", "错误"}), QuestionType::judge, {}},
        {R"({"correct_answer": "错误"})", lines({"A. 正确", "B. 错误"}), QuestionType::judge,
         lines({"B. 错误"})},
        // The position rule applies only when keys were found but name no option.
        {R"({"correct_answer": "2"})", twoTexts, QuestionType::single, {}},
        {R"({"correct_answer": 1})", lines({"C. 对", "D. 错"}), QuestionType::judge,
         lines({"C. 对"})},
        {R"({"correct_answer": "0"})", lines({"C. 对", "D. 错"}), QuestionType::judge, {}},
        {R"({"correct_answer": "3 x"})", abcd, QuestionType::single, {}},
        {R"({"correct_answer": "Z"})", abcd, QuestionType::single, {}},
        // A line that occurs twice is taken twice.
        {R"({"correct_answer": "甲"})", lines({"甲", "甲", "乙"}), QuestionType::single,
         lines({"甲", "甲"})},
        {R"({})", abcd, QuestionType::single, {}},
        {R"({"correct_answer": []})", abcd, QuestionType::single, {}},
        {R"({"correct_answer": [null]})", abcd, QuestionType::single, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(correctOf(c.raw, c.options, c.type), c.expected) << c.raw;
    }
}

// A judge answer first gives the mark and default letter for the truth words found in it. Latin
// letters are then collected one by one, so " true " also yields T, R, U and E.
TEST(QuestionOptions, AnswerToOptionKeys) {
    const QStringList judgeDefault = lines({"A. √", "B. ×"});
    EXPECT_EQ(veyra::_answerToOptionKeys(u" true ", judgeDefault, QuestionType::judge),
              lines({"✓", "A", "T", "R", "U", "E"}));
    // Outside a judge question a digit is no truth value, so it yields no key and the position
    // rule has nothing to start from.
    EXPECT_EQ(veyra::_answerToOptionKeys(u"1", judgeDefault, QuestionType::single), QStringList());
    EXPECT_EQ(veyra::_answerToOptionKeys(u"正确与错误", judgeDefault, QuestionType::judge),
              lines({"✓", "A", "✕", "B"}));
    // The letters come in answer order, b before a. 甲 points to option A, whose key is already
    // there and is not added twice.
    EXPECT_EQ(veyra::_answerToOptionKeys(u"b甲a", lines({"A. 甲", "B. 乙"}), QuestionType::single),
              lines({"B", "A"}));
    // An option without a letter has its first word as key, so 是 follows the mark and the letter.
    EXPECT_EQ(veyra::_answerToOptionKeys(u"是", lines({"是", "否"}), QuestionType::judge),
              lines({"✓", "A", "是"}));
}
