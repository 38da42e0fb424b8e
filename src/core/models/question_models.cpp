/*
 * Converts question types and subjects to names and labels, and stores each question as an
 * immutable block that its copies share. Construction joins the stem, explanation, options and
 * correct options into one string, followed by a table of where each segment ends. The accessors
 * read that table back to cut out single texts, so packTexts, _segmentEnd and correctOptions must
 * agree on its layout. A question's number lives outside the shared block, which lets withNumber
 * renumber it without repacking.
 */
#include "models/question_models.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <optional>

namespace veyra {

QString questionTypeName(QuestionType type) {
    switch (type) {
    case QuestionType::single:
        return QStringLiteral("single");
    case QuestionType::multiple:
        return QStringLiteral("multiple");
    case QuestionType::indefinite:
        return QStringLiteral("indefinite");
    case QuestionType::judge:
        return QStringLiteral("judge");
    }
    // Reaching this is undefined behaviour in a release build, so a new enumerator needs its own
    // case above.
    Q_UNREACHABLE();
    return {};
}

QString questionTypeLabel(QuestionType type) {
    switch (type) {
    case QuestionType::single:
        return QStringLiteral("单选");
    case QuestionType::multiple:
        return QStringLiteral("多选");
    case QuestionType::indefinite:
        return QStringLiteral("不定项");
    case QuestionType::judge:
        return QStringLiteral("判断");
    }
    Q_UNREACHABLE();
    return {};
}

QString trainingSubjectName(TrainingSubject subject) {
    switch (subject) {
    case TrainingSubject::legal:
        return QStringLiteral("legal");
    case TrainingSubject::professional:
        return QStringLiteral("professional");
    }
    Q_UNREACHABLE();
    return {};
}

QString trainingSubjectLabel(TrainingSubject subject) {
    switch (subject) {
    case TrainingSubject::legal:
        return QStringLiteral("法律法规");
    case TrainingSubject::professional:
        return QStringLiteral("专业能力");
    }
    Q_UNREACHABLE();
    return {};
}

// Inverts trainingSubjectName by trying each listed subject, so a new subject must be added to the
// list too. The match is exact and case-sensitive; display labels and unknown names give nullopt.
std::optional<TrainingSubject> trainingSubjectFromName(const QString& name) {
    for (TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
        if (name == trainingSubjectName(subject)) {
            return subject;
        }
    }
    return std::nullopt;
}

namespace {

// Positions of `correct` among `options`, in order, when every correct option is one of them:
// the normaliser always picks them from the options, and an index costs less than the text.
// Questions have a handful of texts; buffers of this size stay off the heap while parsing.
using SegmentEnds = QVarLengthArray<qint32, 16>;

// Walks both lists once, and `next` never moves back. With options A, B, C, the correct texts A, C
// give 0, 2, but C, A gives nullopt because A is sought only after C. An empty `correct` gives an
// empty result, not nullopt.
std::optional<SegmentEnds> optionIndices(Question::TextList correct, Question::TextList options) {
    SegmentEnds indices;
    std::size_t next = 0;
    for (const QStringView text : correct) {
        while (next < options.size() && options[next] != text) {
            ++next;
        }
        if (next == options.size()) {
            return std::nullopt;
        }
        // Stepping past the match keeps a repeated correct text from claiming the same option
        // twice.
        indices.append(static_cast<qint32>(next++));
    }
    return indices;
}

// The texts of a question and the table of their ends in one buffer of exactly their size (see
// Question::Data::texts); returns the number of segments.
qint32 packTexts(QString& texts, QStringView stem, QStringView explanation,
                 Question::TextList options, Question::TextList correct) {
    const std::optional<SegmentEnds> indices = optionIndices(correct, options);
    // This order fixes the segment numbers: 0 is the stem, 1 the explanation, and options start at
    // 2.
    Question::TextArray pieces = {stem, explanation};
    pieces.append(options.data(), static_cast<qsizetype>(options.size()));
    // Without indices, the correct options are stored as texts of their own after the options.
    if (!indices) {
        pieces.append(correct.data(), static_cast<qsizetype>(correct.size()));
    }
    // For stem "AB", explanation "C", options "x" and "yy" and correct "yy", the ends are 2, 3, 4,
    // 6 and the last entry is -2, for option 1. The buffer then takes 6 + 2 * 5 = 16 UTF-16 units.
    SegmentEnds ends;
    qsizetype size = 0;
    for (const QStringView piece : pieces) {
        size += piece.size();
        ends.append(static_cast<qint32>(size));
    }
    if (indices) {
        for (const qint32 index : *indices) {
            // Text ends are never negative, so a negative entry marks an option index; the extra
            // -1 keeps index 0 distinct from an end of 0.
            ends.append(-1 - index);
        }
    }
    // Written in place: a bank packs every question once.
    texts = QString(size + 2 * static_cast<qsizetype>(ends.size()), Qt::Uninitialized);
    QChar* out = texts.data();
    for (const QStringView piece : pieces) {
        out = std::copy(piece.begin(), piece.end(), out);
    }
    // Each entry takes two UTF-16 units, low half first, as _segmentEnd expects.
    for (const qint32 end : ends) {
        const auto bits = static_cast<quint32>(end);
        *out++ = QChar(static_cast<char16_t>(bits & 0xFFFFu));
        *out++ = QChar(static_cast<char16_t>(bits >> 16));
    }
    return static_cast<qint32>(ends.size());
}

Question::TextArray viewsOf(const QStringList& texts) {
    Question::TextArray views;
    views.reserve(texts.size());
    for (const QString& text : texts) {
        views.append(text);
    }
    return views;
}

// Unlike a comparison with 0, this also holds for -0.0, whose sign bit is set, so such a rate is
// stored as given.
bool anyBitSet(double value) {
    return std::bit_cast<quint64>(value) != 0;
}

} // namespace

// The views point into this constructor's own parameters, which outlive the delegated call that
// copies their characters into the packed buffer.
Question::Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId,
                   int number, QString stem, QStringList options, QStringList correctOptions,
                   QString explanation, qint64 difficulty, qint64 personalAttempts,
                   double personalCorrectRate, qint64 globalAttempts, double globalCorrectRate)
    : Question(std::move(id), subject, type, std::move(scopeId), number, QStringView(stem),
               viewsOf(options), viewsOf(correctOptions), QStringView(explanation), difficulty,
               personalAttempts, personalCorrectRate, globalAttempts, globalCorrectRate) {}

Question::Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId,
                   int number, QStringView stem, TextList options, TextList correctOptions,
                   QStringView explanation, qint64 difficulty, qint64 personalAttempts,
                   double personalCorrectRate, qint64 globalAttempts, double globalCorrectRate)
    : _number(number) {
    auto* data = new Data;
    data->subject = subject;
    data->type = type;
    data->optionCount = static_cast<qint32>(options.size());
    data->segmentCount = packTexts(data->texts, stem, explanation, options, correctOptions);
    data->id = std::move(id);
    data->scopeId = std::move(scopeId);
    data->difficulty = difficulty;
    // The figures get their own allocation only when at least one is set; otherwise the pointer
    // stays null and _attempts supplies the defaults.
    if (personalAttempts != 0 || anyBitSet(personalCorrectRate) || globalAttempts != 0 ||
        anyBitSet(globalCorrectRate)) {
        data->attempts = std::make_unique<const AttemptFigures>(AttemptFigures{
            personalAttempts, personalCorrectRate, globalAttempts, globalCorrectRate});
    }
    // From here on the block is reachable only as const, which is what makes sharing it between
    // copies sound.
    _data = QExplicitlySharedDataPointer<const Data>(data);
}

Question::Question(QExplicitlySharedDataPointer<const Data> data, int number)
    : _data(std::move(data)), _number(number) {}

// The returned reference is either to this question's block or to one static default shared by
// every question without figures.
const Question::AttemptFigures& Question::_attempts() const {
    static const AttemptFigures none;
    return _data->attempts ? *_data->attempts : none;
}

// The table sits at the very end of the buffer, so its start is found by counting back two units
// per segment. In the 16-unit example of packTexts, entry 4 is at units 14 and 15, and 0xFFFE with
// 0xFFFF reads back as -2.
qint32 Question::_segmentEnd(qsizetype index) const {
    const QString& texts = _data->texts;
    const qsizetype entry = texts.size() - 2 * qsizetype(_data->segmentCount) + 2 * index;
    const quint32 low = texts.at(entry).unicode();
    const quint32 high = texts.at(entry + 1).unicode();
    return static_cast<qint32>(low | high << 16);
}

// A segment begins where the previous one ends. The index must belong to a stored text, not to a
// negative entry, and the view is valid only while the shared block lives.
QStringView Question::_segment(qsizetype index) const {
    const qsizetype begin = index == 0 ? 0 : _segmentEnd(index - 1);
    return QStringView(_data->texts).sliced(begin, _segmentEnd(index) - begin);
}

QStringList Question::_segments(qsizetype first, qsizetype end) const {
    QStringList texts;
    texts.reserve(end - first);
    for (qsizetype index = first; index < end; ++index) {
        texts.append(_segment(index).toString());
    }
    return texts;
}

QStringList Question::options() const {
    return _segments(firstOptionSegment, firstOptionSegment + _data->optionCount);
}

QStringList Question::correctOptions() const {
    const qsizetype first = firstOptionSegment + _data->optionCount;
    const qsizetype end = _data->segmentCount;
    // Testing the first entry is enough, as packTexts writes either all texts or all indices. The
    // empty case must come first, since there is no entry to read then.
    if (first == end || _segmentEnd(first) >= 0) {
        return _segments(first, end);
    }
    QStringList texts;
    texts.reserve(end - first);
    for (qsizetype index = first; index < end; ++index) {
        // Undoes -1 - index: an entry of -2 gives segment 2 - 1 + 2 = 3, the second option.
        texts.append(_segment(firstOptionSegment - 1 - _segmentEnd(index)).toString());
    }
    return texts;
}

Question Question::withNumber(int number) const {
    return Question(_data, number);
}

// Compares the cheap parts first: the number, then the block pointer, which settles copies and
// renumbered questions without touching their texts. Separately built blocks are compared by
// content; packing the same texts always yields the same buffer, so equal questions are not
// missed.
bool operator==(const Question& a, const Question& b) {
    if (a._number != b._number) {
        return false;
    }
    if (a._data == b._data) {
        return true;
    }
    const Question::Data& x = *a._data;
    const Question::Data& y = *b._data;
    // The texts hold the segment table, so equal texts mean equal segments.
    return x.subject == y.subject && x.type == y.type && x.optionCount == y.optionCount &&
           x.segmentCount == y.segmentCount && x.id == y.id && x.scopeId == y.scopeId &&
           x.texts == y.texts && x.difficulty == y.difficulty && a._attempts() == b._attempts();
}

} // namespace veyra
