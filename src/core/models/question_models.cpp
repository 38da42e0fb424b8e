#include "models/question_models.h"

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
std::optional<QVarLengthArray<qint32, 8>> optionIndices(const QStringList& correct,
                                                        const QStringList& options) {
    QVarLengthArray<qint32, 8> indices;
    qsizetype next = 0;
    for (const QString& text : correct) {
        while (next < options.size() && options.at(next) != text) {
            ++next;
        }
        if (next == options.size()) {
            return std::nullopt;
        }
        indices.append(static_cast<qint32>(next++));
    }
    return indices;
}

// The texts of a question in one buffer of exactly their size, and where each ends. Correct
// options that are options are recorded as -1 - their index instead.
void packTexts(QString& texts, QVarLengthArray<qint32, 8>& ends, const QString& stem,
               const QString& explanation, const QStringList& options, const QStringList& correct) {
    const auto indices = optionIndices(correct, options);
    qsizetype size = stem.size() + explanation.size();
    for (const QStringList* list : {&options, &correct}) {
        if (list == &correct && indices) {
            break;
        }
        for (const QString& text : *list) {
            size += text.size();
        }
    }
    texts.reserve(size);
    const auto append = [&texts, &ends](const QString& text) {
        texts.append(text);
        ends.append(static_cast<qint32>(texts.size()));
    };
    append(stem);
    append(explanation);
    for (const QString& text : options) {
        append(text);
    }
    if (indices) {
        for (const qint32 index : *indices) {
            ends.append(-1 - index);
        }
        return;
    }
    for (const QString& text : correct) {
        append(text);
    }
}

} // namespace

Question::Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId,
                   int number, QString stem, QStringList options, QStringList correctOptions,
                   QString explanation, qint64 difficulty, qint64 personalAttempts,
                   double personalCorrectRate, qint64 globalAttempts, double globalCorrectRate)
    : _number(number) {
    auto data = std::make_shared<Data>(Data{std::move(id),
                                            std::move(scopeId),
                                            subject,
                                            type,
                                            static_cast<qint32>(options.size()),
                                            {},
                                            {},
                                            difficulty,
                                            personalAttempts,
                                            personalCorrectRate,
                                            globalAttempts,
                                            globalCorrectRate});
    packTexts(data->texts, data->segmentEnds, stem, explanation, options, correctOptions);
    _data = std::move(data);
}

QStringView Question::_segment(qsizetype index) const {
    const auto& ends = _data->segmentEnds;
    const qsizetype begin = index == 0 ? 0 : ends[index - 1];
    return QStringView(_data->texts).sliced(begin, ends[index] - begin);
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
    const auto& ends = _data->segmentEnds;
    const qsizetype first = firstOptionSegment + _data->optionCount;
    if (first == ends.size() || ends[first] >= 0) {
        return _segments(first, ends.size());
    }
    QStringList texts;
    texts.reserve(ends.size() - first);
    for (qsizetype index = first; index < ends.size(); ++index) {
        texts.append(_segment(firstOptionSegment - 1 - ends[index]).toString());
    }
    return texts;
}

Question::Question(std::shared_ptr<const Data> data, int number)
    : _data(std::move(data)), _number(number) {}

Question Question::withNumber(int number) const {
    return Question(_data, number);
}

bool operator==(const Question& a, const Question& b) {
    return a._number == b._number && (a._data == b._data || *a._data == *b._data);
}

} // namespace veyra
