#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <span>

namespace veyra {

// How a question is answered. The declaration order is the order in which sequential lists group
// questions and mock papers fill their quotas.
enum class QuestionType : quint8 { single, multiple, indefinite, judge };

// The examination subject a question belongs to.
enum class TrainingSubject : quint8 { legal, professional };

// "single", "multiple", "indefinite", "judge".
QString questionTypeName(QuestionType type);
// "单选", "多选", "不定项", "判断".
QString questionTypeLabel(QuestionType type);

// "legal" or "professional": the names written into keys and preferences.
QString trainingSubjectName(TrainingSubject subject);
// "法律法规" or "专业能力": shown to the user, never used in keys.
QString trainingSubjectLabel(TrainingSubject subject);
// The subject whose name is exactly `name`.
std::optional<TrainingSubject> trainingSubjectFromName(const QString& name);

// One examination question. Immutable: the fields are fixed at creation. Copies share the text
// of the question, so lists of questions and renumbered copies cost little. A bank holds
// questions for as long as it lives, so the stem, explanation and options are kept together in
// one buffer and handed out as new strings.
class Question {
public:
    // Texts handed to a question, which copies them; a handful stay off the heap.
    using TextList = std::span<const QStringView>;
    using TextArray = QVarLengthArray<QStringView, 16>;

    Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId, int number,
             QString stem, QStringList options, QStringList correctOptions, QString explanation,
             qint64 difficulty, qint64 personalAttempts, double personalCorrectRate,
             qint64 globalAttempts, double globalCorrectRate);
    // The same from views of the texts, so that a parser can hand over texts it read into
    // buffers of its own.
    Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId, int number,
             QStringView stem, TextList options, TextList correctOptions, QStringView explanation,
             qint64 difficulty, qint64 personalAttempts, double personalCorrectRate,
             qint64 globalAttempts, double globalCorrectRate);

    const QString& id() const { return _data->id; }
    TrainingSubject subject() const { return _data->subject; }
    QuestionType type() const { return _data->type; }
    const QString& scopeId() const { return _data->scopeId; }
    int number() const { return _number; }
    QString stem() const { return _segment(stemSegment).toString(); }
    QStringList options() const;
    QStringList correctOptions() const;
    QString explanation() const { return _segment(explanationSegment).toString(); }
    qint64 difficulty() const { return _data->difficulty; }
    qint64 personalAttempts() const { return _attempts().personalAttempts; }
    double personalCorrectRate() const { return _attempts().personalCorrectRate; }
    qint64 globalAttempts() const { return _attempts().globalAttempts; }
    double globalCorrectRate() const { return _attempts().globalCorrectRate; }

    // The same question under another number; every other field is shared with this one.
    Question withNumber(int number) const;

    friend bool operator==(const Question& a, const Question& b);

private:
    static constexpr qsizetype stemSegment = 0;
    static constexpr qsizetype explanationSegment = 1;
    static constexpr qsizetype firstOptionSegment = 2;

    // Attempt figures, which most questions do not carry: kept apart, and only when any is set.
    struct AttemptFigures {
        qint64 personalAttempts = 0;
        double personalCorrectRate = 0;
        qint64 globalAttempts = 0;
        double globalCorrectRate = 0;

        bool operator==(const AttemptFigures&) const = default;
    };

    struct Data : QSharedData {
        TrainingSubject subject;
        QuestionType type;
        qint32 optionCount;
        qint32 segmentCount;
        QString id;
        QString scopeId;
        // The stem, the explanation, the options and the correct options one after another,
        // then where each of these segments ends, in two units per end (low half first).
        // Correct options that are options are recorded as the end -1 - their index, without
        // text of their own.
        QString texts;
        qint64 difficulty;
        std::unique_ptr<const AttemptFigures> attempts;
    };

    Question(QExplicitlySharedDataPointer<const Data> data, int number);

    const AttemptFigures& _attempts() const;
    qint32 _segmentEnd(qsizetype index) const;
    QStringView _segment(qsizetype index) const;
    QStringList _segments(qsizetype first, qsizetype end) const;

    QExplicitlySharedDataPointer<const Data> _data;
    int _number;
};

} // namespace veyra
