/*
 * Checks two commands that work without a server: one normalises raw questions from a file or
 * standard input, the other reduces option texts to their keys. Each test starts the tool, looks
 * at the exit code and then parses the printed JSON, comparing it with an expected file or with
 * literal values. The remaining tests cover the help text and the rule that bad input or arguments
 * end with exit code 2, nothing on standard output and a message on standard error.
 */
#include "data/json_value.h"
#include "support/tool_process.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::Json;

namespace {

using veyra::test::runInspect;

// The folder macro must expand to a string literal, since it is joined with the slash at compile
// time.
QString dataFile(const char* name) {
    return QStringLiteral(VEYRA_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. After a
// failed open the result is empty, and parsing it then throws.
QByteArray readData(const char* name) {
    QFile file(dataFile(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

Json parseOutput(const QByteArray& out) {
    return Json::parse(out.cbegin(), out.cend());
}

} // namespace

TEST(InspectQuestions, PrintsNormalisedQuestionsAsUtf8Json) {
    const veyra::test::InspectRun run =
        runInspect({QStringLiteral("questions"), QStringLiteral("--scope-id"), QStringLiteral("16"),
                    dataFile("cli_questions.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_TRUE(run.out.contains(QStringLiteral("伤残等级").toUtf8())) << "not ASCII-escaped";
    // No escape sequence may appear anywhere in the output, which is stricter than finding one
    // readable word.
    EXPECT_FALSE(run.out.contains("\\u"));

    const Json output = parseOutput(run.out);
    EXPECT_EQ(output, parseOutput(readData("cli_questions_expected.json")));
    // Shape and size are asserted because the output is const, and indexing a const array past its
    // end is undefined behaviour, not an exception.
    ASSERT_TRUE(output.is_array());
    ASSERT_EQ(output.size(), 3u);
    // The fields must come in this order, which is not alphabetical, so the check also relies on
    // Json keeping the order in which keys were read.
    const std::vector<std::string> order = {"id",
                                            "subject",
                                            "type",
                                            "scopeId",
                                            "number",
                                            "stem",
                                            "options",
                                            "correctOptions",
                                            "explanation",
                                            "difficulty",
                                            "personalAttempts",
                                            "personalCorrectRate",
                                            "globalAttempts",
                                            "globalCorrectRate",
                                            "dedupeKey"};
    std::vector<std::string> keys;
    for (const auto& [key, value] : output[0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, order);
    EXPECT_EQ(output[0]["difficulty"], 3);
    // The comparison above would accept 3.0 as well, so the number's type is checked separately:
    // whole for the difficulty, floating point for the rate.
    EXPECT_TRUE(output[0]["difficulty"].is_number_integer());
    EXPECT_TRUE(output[0]["globalCorrectRate"].is_number_float());
    EXPECT_EQ(output[1]["number"], 2) << "rejected entries use no number";
    EXPECT_EQ(output[1]["subject"], "legal");
}

TEST(InspectQuestions, ReadsStandardInputWithOptionsAndDefaults) {
    // The entry has no id of its own, which makes the tool build one from the scope id, the letter
    // n and the number.
    const QByteArray input = R"([{"stem": "题", "question_type": 4, "answer": "错"}])";
    const veyra::test::InspectRun defaults =
        runInspect({QStringLiteral("questions"), QStringLiteral("-")}, input);
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err.toStdString();
    const Json first = parseOutput(defaults.out);
    // With no options the scope id is 0, numbering starts at 1 and the subject is professional,
    // hence 0_n1. The answer 错 comes out as the full option text B. ×.
    EXPECT_EQ(first[0]["id"], "0_n1");
    EXPECT_EQ(first[0]["scopeId"], "0");
    EXPECT_EQ(first[0]["number"], 1);
    EXPECT_EQ(first[0]["subject"], "professional");
    EXPECT_EQ(first[0]["correctOptions"], Json::parse(R"(["B. ×"])"));

    // Covers both spellings of an option, with an equals sign and as two arguments. Scope 9 and
    // start 5 give the id 9_n5.
    const veyra::test::InspectRun chosen =
        runInspect({QStringLiteral("questions"), QStringLiteral("--subject=legal"),
                    QStringLiteral("--start"), QStringLiteral("5"), QStringLiteral("--scope-id"),
                    QStringLiteral("9"), QStringLiteral("-")},
                   input);
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    const Json second = parseOutput(chosen.out);
    EXPECT_EQ(second[0]["id"], "9_n5");
    EXPECT_EQ(second[0]["number"], 5);
    EXPECT_EQ(second[0]["subject"], "legal");
    // The key begins with the subject, so the same stem asked as a legal and as a professional
    // question does not count as a duplicate.
    EXPECT_EQ(second[0]["dedupeKey"], "legal|text|题");

    // An empty list is valid input and gives an empty list, not an error.
    const veyra::test::InspectRun empty =
        runInspect({QStringLiteral("questions"), QStringLiteral("-")}, "[]");
    ASSERT_EQ(empty.exitCode, 0);
    EXPECT_EQ(parseOutput(empty.out), Json::array());
}

TEST(InspectQuestions, OptionKeys) {
    // Gives one key per text, in order: a leading letter is taken without its dot, even a
    // full-width one, and in upper case; √ becomes ✓; otherwise the part before the blank is kept.
    // The double dash ends the options, so -x is read as a text and gives -X, and the empty text
    // stays empty.
    const veyra::test::InspectRun run =
        runInspect({QStringLiteral("option-key"), QStringLiteral("A. √"), QStringLiteral("√ 正确"),
                    QStringLiteral("b．乙"), QStringLiteral("甲 乙"), QStringLiteral("--"),
                    QStringLiteral("-x"), QStringLiteral("")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(parseOutput(run.out), Json::parse(R"(["A", "✓", "B", "甲", "-X", ""])"));
}

TEST(InspectQuestions, BadInputExitsWithTwo) {
    // The cases cover an unreadable file, input that is broken JSON, not UTF-8 or not an array,
    // bad or missing option values, an unknown option, no input or two inputs, no texts for
    // option-key, an unknown command and no command.
    const struct {
        QStringList arguments;
        QByteArray input;
    } cases[] = {
        {{QStringLiteral("questions"), QStringLiteral("/nonexistent/veyra.json")}, {}},
        {{QStringLiteral("questions"), QStringLiteral("-")}, "not json"},
        {{QStringLiteral("questions"), QStringLiteral("-")}, "[\"\xff\"]"},
        {{QStringLiteral("questions"), QStringLiteral("-")}, "[1"},
        {{QStringLiteral("questions"), QStringLiteral("-")}, R"({"a": []})"},
        {{QStringLiteral("questions"), QStringLiteral("--subject"), QStringLiteral("law"),
          QStringLiteral("-")},
         "[]"},
        {{QStringLiteral("questions"), QStringLiteral("--start"), QStringLiteral("x"),
          QStringLiteral("-")},
         "[]"},
        {{QStringLiteral("questions"), QStringLiteral("--verbose"), QStringLiteral("-")}, "[]"},
        {{QStringLiteral("questions"), QStringLiteral("-"), QStringLiteral("--scope-id")}, "[]"},
        {{QStringLiteral("questions")}, "[]"},
        {{QStringLiteral("questions"), QStringLiteral("-"), QStringLiteral("-")}, "[]"},
        {{QStringLiteral("option-key")}, {}},
        {{QStringLiteral("no-such-command")}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const veyra::test::InspectRun run = runInspect(c.arguments, c.input);
        const std::string label = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, 2) << label;
        EXPECT_TRUE(run.out.isEmpty()) << label;
        // Trimmed first, so that a bare line break does not pass as a message.
        EXPECT_FALSE(run.err.trimmed().isEmpty()) << label;
    }
    // The byte c3 opens a two-byte sequence, but 28 is a plain bracket and cannot continue it. The
    // error must name the encoding and fit on one line.
    const veyra::test::InspectRun notUtf8 =
        runInspect({QStringLiteral("questions"), QStringLiteral("-")}, "[\"\xc3\x28\"]");
    EXPECT_EQ(notUtf8.exitCode, 2);
    EXPECT_EQ(notUtf8.err.count('\n'), 1) << "one line";
    EXPECT_TRUE(notUtf8.err.contains("UTF-8")) << notUtf8.err.toStdString();
}

TEST(InspectQuestions, HelpDescribesEveryCommand) {
    const veyra::test::InspectRun run = runInspect({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* text : {"questions", "--scope-id", "--start", "--subject", "option-key"}) {
        EXPECT_TRUE(run.out.contains(text)) << text;
    }
    // Help asked for after a command works without that command's input, which would otherwise be
    // an error with code 2.
    const veyra::test::InspectRun one =
        runInspect({QStringLiteral("questions"), QStringLiteral("--help")});
    ASSERT_EQ(one.exitCode, 0);
    EXPECT_TRUE(one.out.contains("--subject"));
}
