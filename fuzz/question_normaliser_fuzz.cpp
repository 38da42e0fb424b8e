// Raw bytes → JSON → the question normaliser. An array goes through parseQuestionsFromApiList;
// an object through each step of the normaliser on its own, for every question type.
#include "data/ecma_text.h"
#include "data/json_value.h"
#include "data/question_from_json.h"
#include "data/question_options.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// Parses the input bytes as JSON and checks the normaliser by computing its results in more than
// one way and comparing them. An array is normalised as a whole and then element by element, and
// both readings must agree in content, order and numbering. An object runs through the single
// steps and then through _parseOne under both subjects. Questions accepted on either path end in
// checkQuestion, which repeats the steps on the raw JSON.
const QString scopeId = QStringLiteral("16");
constexpr std::array<QuestionType, 4> allTypes = {QuestionType::single, QuestionType::multiple,
                                                  QuestionType::indefinite, QuestionType::judge};

// What every question the normaliser hands out must be.
void checkQuestion(const Question& question, const Json& raw) {
    // The separator is part of the prefix, so 16_77 passes while 160_1 does not.
    VEYRA_FUZZ_CHECK(question.id().startsWith(scopeId + u'_'), "the id starts with the scope id");
    VEYRA_FUZZ_CHECK(question.scopeId() == scopeId, "the scope id is kept");
    const QString stem = question.stem();
    VEYRA_FUZZ_CHECK(!stem.isEmpty() && trimmedText(stem) == stem, "the stem is trimmed text");
    VEYRA_FUZZ_CHECK(!question.explanation().isEmpty(), "there is an explanation");
    const QStringList options = question.options();
    const QStringList correct = question.correctOptions();
    VEYRA_FUZZ_CHECK(!options.isEmpty(), "there are options");
    VEYRA_FUZZ_CHECK(!correct.isEmpty(), "there is a correct option");
    for (const QString& line : correct) {
        VEYRA_FUZZ_CHECK(options.contains(line), "every correct option is an option");
    }
    // The packed question gives back exactly the lists the normaliser made.
    VEYRA_FUZZ_CHECK(options == _parseOptions(raw, question.type()), "options survive packing");
    // The answers are parsed against the unpacked options; the check before has already shown
    // these equal to freshly parsed ones.
    VEYRA_FUZZ_CHECK(correct == _parseCorrectAnswers(raw, options, question.type()),
                     "correct options survive packing");
    VEYRA_FUZZ_CHECK(_parseQuestionType(raw).has_value(), "a question without a type is rejected");
    const QString key = questionDedupeKeyFromQuestion(question);
    VEYRA_FUZZ_CHECK(!key.isEmpty(), "the parsed-level key is not empty");
    const Question renumbered = question.withNumber(question.number() + 1);
    VEYRA_FUZZ_CHECK(renumbered.withNumber(question.number()) == question,
                     "renumbering changes the number only");
    // The keys are thrown away: the calls only make questionOptionKey run on each option text of
    // an accepted question.
    for (const QString& line : options) {
        questionOptionKey(line);
    }
}

void fuzzList(const Json& list, TrainingSubject defaultSubject, int startNumber) {
    const QList<Question> questions =
        parseQuestionsFromApiList(list, scopeId, startNumber, defaultSubject);
    // next counts accepted questions and number is what the following one gets, so both move only
    // on acceptance. With startNumber 3, the elements 5, good, rejected, good yield the numbers 3
    // and 4.
    qsizetype next = 0;
    int number = startNumber;
    for (const Json& raw : list) {
        if (!raw.is_object()) {
            continue;
        }
        // Called before _parseOne so that the key function also meets objects that are then
        // rejected.
        questionDedupeKey(raw, inferQuestionSubject(raw).value_or(defaultSubject));
        const TrainingSubject subject = inferQuestionSubject(raw).value_or(defaultSubject);
        const std::optional<Question> single = _parseOne(raw, number, scopeId, subject);
        if (!single) {
            continue;
        }
        // Has to come before the indexing below, which needs next to be in range.
        VEYRA_FUZZ_CHECK(next < questions.size(), "the list keeps every question parsed alone");
        VEYRA_FUZZ_CHECK(questions[next] == *single, "the list parses like _parseOne");
        VEYRA_FUZZ_CHECK(single->number() == number, "numbers run on from the start number");
        checkQuestion(*single, raw);
        ++next;
        ++number;
    }
    // The loop shows only that questions parsed alone are in the list; equal counts rule out extra
    // ones at its end.
    VEYRA_FUZZ_CHECK(next == questions.size(), "the list holds nothing _parseOne rejects");
}

void fuzzObject(const Json& raw) {
    apiQuestionRawId(raw);
    _parseId(raw, scopeId, 1);
    _questionTypeString(raw);
    const std::optional<TrainingSubject> subject = inferQuestionSubject(raw);
    questionDedupeKey(raw, subject.value_or(TrainingSubject::professional));
    // Each type is tried whatever type the object itself names, so the option and answer steps
    // also meet combinations that do not match.
    for (const QuestionType type : allTypes) {
        const QStringList options = _parseOptions(raw, type);
        const QStringList correct = _parseCorrectAnswers(raw, options, type);
        for (const QString& line : correct) {
            VEYRA_FUZZ_CHECK(options.contains(line), "every correct option is an option");
        }
    }
    const std::optional<Question> legal = _parseOne(raw, 7, scopeId, TrainingSubject::legal);
    const std::optional<Question> professional =
        _parseOne(raw, 7, scopeId, TrainingSubject::professional);
    // The subject a question is filed under is the caller's; it changes nothing else.
    VEYRA_FUZZ_CHECK(legal.has_value() == professional.has_value(),
                     "the subject does not decide whether a question is accepted");
    // Testing legal is enough: the check above has shown that professional then holds a value too,
    // so it may be dereferenced.
    if (legal) {
        VEYRA_FUZZ_CHECK(legal->number() == 7, "the number is the one given");
        VEYRA_FUZZ_CHECK(legal->id() == professional->id() &&
                             legal->stem() == professional->stem() &&
                             legal->type() == professional->type() &&
                             legal->options() == professional->options() &&
                             legal->correctOptions() == professional->correctOptions() &&
                             legal->explanation() == professional->explanation(),
                         "the subject changes nothing but the subject");
        checkQuestion(*legal, raw);
    }
}

} // namespace

namespace {

// Option lists given as JSON text are read without the parser when they are plain string arrays;
// such a reading must be the parser's.
void checkPlainStringArray(std::string_view text, const Json& document) {
    const auto elements = plainJsonStringArray(text);
    // The shortcut may decline a text; only a reading it does give is compared.
    if (!elements) {
        return;
    }
    // The document may be a discarded value here. It is then no array, so a shortcut that accepts
    // text the parser refuses fails this check.
    VEYRA_FUZZ_CHECK(document.is_array() &&
                         document.size() == static_cast<std::size_t>(elements->size()),
                     "a plain string array is the parser's array");
    for (qsizetype i = 0; i < elements->size(); ++i) {
        const Json& element = document[static_cast<std::size_t>(i)];
        // is_string goes first because get_ref throws on an element of another type.
        VEYRA_FUZZ_CHECK(element.is_string() &&
                             element.get_ref<const std::string&>() == (*elements)[i],
                         "a plain string array holds the parser's strings");
    }
}

void fuzzOne(const uint8_t* data, size_t size) {
    const Json document = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    // Runs before the discarded test so that malformed text reaches the shortcut as well.
    checkPlainStringArray(std::string_view(reinterpret_cast<const char*>(data), size), document);
    if (document.is_discarded()) {
        return;
    }
    if (document.is_array()) {
        // The input's length chooses subject and start number, which leaves all bytes to the JSON:
        // 12 bytes give legal and 2, 13 bytes give professional and 3. Start numbers range from 0
        // to 4.
        const TrainingSubject defaultSubject =
            size % 2 == 0 ? TrainingSubject::legal : TrainingSubject::professional;
        fuzzList(document, defaultSubject, static_cast<int>(size % 5));
    } else if (document.is_object()) {
        fuzzObject(document);
    } else {
        VEYRA_FUZZ_CHECK(
            parseQuestionsFromApiList(document, scopeId, 1, TrainingSubject::legal).isEmpty(),
            "a value that is no array gives no questions");
    }
}

} // namespace

// A failed check aborts, so the return value carries no result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
