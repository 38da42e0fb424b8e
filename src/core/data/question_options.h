#pragma once

#include "data/json_value.h"
#include "data/question_from_json.h"
#include "models/question_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <memory>

// Reading the options and the correct answers of a raw question object. Option lines are
// normally a letter, a full stop, a blank and the text ("A. √"); options and answers are compared
// by their keys (questionOptionKey in data/question_from_json.h).

namespace veyra {

// Option lines read into one buffer, which a parser keeps from question to question: reading
// the options of a question then costs no allocation per line.
class OptionLines {
public:
    // Keeps the room the lines took.
    void clear();
    qsizetype size() const { return _ends.size(); }
    bool isEmpty() const { return _ends.isEmpty(); }
    // Valid until the next line is added.
    QStringView at(qsizetype index) const;
    Question::TextArray views() const;
    QStringList toStringList() const;

    void append(QStringView line);
    // The line _formatOptionLabel gives; an empty one is left out unless `keepEmpty`.
    void appendFormatted(QStringView label, QStringView text, bool keepEmpty);

private:
    QString _text;
    QVarLengthArray<qsizetype, 16> _ends;
};

// Positions among a question's option lines, ascending.
using OptionPositions = QVarLengthArray<qsizetype, 16>;

// _parseOptions into `lines`, which are cleared first.
void readOptionLines(const QuestionMembers& members, QuestionType type, OptionLines& lines);

// _parseCorrectAnswers as the positions of the correct lines among `options`, into `positions`,
// which are cleared first.
void readCorrectPositions(const QuestionMembers& members, const OptionLines& options,
                          QuestionType type, OptionPositions& positions);

// One option before it is formatted: its label (normally one letter) and its text.
struct _OptionItem {
    QString label;
    QString text;

    bool operator==(const _OptionItem&) const = default;
};

// The option lines of a raw question of the given type; empty when it has none.
QStringList _parseOptions(const Json& raw, QuestionType type);
QStringList _parseOptions(const QuestionMembers& members, QuestionType type);

// The lines of `options` that the raw question's answer names, in the order of `options`; empty
// when the answer names none.
QStringList _parseCorrectAnswers(const Json& raw, const QStringList& options, QuestionType type);
QStringList _parseCorrectAnswers(const QuestionMembers& members, const QStringList& options,
                                 QuestionType type);

// One option line from a label and a text. A letter the text carries itself wins over the label.
QString _formatOptionLabel(QStringView label, QStringView text);

// The list a value stands for: an array itself, or the array a text holds as JSON.
struct DecodedJsonList {
    const Json* list = nullptr;         // null when the value stands for no list
    std::shared_ptr<const Json> parsed; // owns `list` when it was parsed from a text
};
DecodedJsonList _decodeJsonList(const Json* value);

// Option lines of a structured list (`options_list`); `list` null gives none. Entries without a
// letter take the letter of their position, up to Z; later ones stay unlabelled.
QStringList _parseOptionsFromList(const Json* list);

// Option lines of a legacy list (`options` or `choices` as an array); texts keep no position
// letter.
QStringList _parseLegacyOptionsList(const Json& list);

// Options written as one free text: one per line, or several inline options on one line ("A. 甲
// B. 乙"), or words separated by blanks. At most 26 options are labelled by position; an inline
// piece after the 26th that carries no letter of its own is dropped, like the lines after the
// 26th.
QList<_OptionItem> _parseOptionsFallback(QStringView text, QStringView typeText);

// "A. √" and "B. ×".
QStringList _defaultJudgeOptions();

// The lower-cased text of `question_type`, else `type`, else "single".
QString _questionTypeString(const Json& raw);
QString _questionTypeString(const QuestionMembers& members);

// The keys one answer text names among `options`, in the order found, without repeats.
QStringList _answerToOptionKeys(QStringView answer, const QStringList& options, QuestionType type);

} // namespace veyra
