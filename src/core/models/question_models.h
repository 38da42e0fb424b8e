#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace veyra {

// How a question is answered. The declaration order is the order in which sequential lists group
// questions and mock papers fill their quotas.
enum class QuestionType { single, multiple, indefinite, judge };

// The examination subject a question belongs to.
enum class TrainingSubject { legal, professional };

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
// of the question, so lists of questions and renumbered copies cost little.
class Question {
public:
    Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId, int number,
             QString stem, QStringList options, QStringList correctOptions, QString explanation,
             qint64 difficulty, qint64 personalAttempts, double personalCorrectRate,
             qint64 globalAttempts, double globalCorrectRate);

    const QString& id() const { return _data->id; }
    TrainingSubject subject() const { return _data->subject; }
    QuestionType type() const { return _data->type; }
    const QString& scopeId() const { return _data->scopeId; }
    int number() const { return _number; }
    const QString& stem() const { return _data->stem; }
    const QStringList& options() const { return _data->options; }
    const QStringList& correctOptions() const { return _data->correctOptions; }
    const QString& explanation() const { return _data->explanation; }
    qint64 difficulty() const { return _data->difficulty; }
    qint64 personalAttempts() const { return _data->personalAttempts; }
    double personalCorrectRate() const { return _data->personalCorrectRate; }
    qint64 globalAttempts() const { return _data->globalAttempts; }
    double globalCorrectRate() const { return _data->globalCorrectRate; }

    // The same question under another number; every other field is shared with this one.
    Question withNumber(int number) const;

    friend bool operator==(const Question& a, const Question& b);

private:
    struct Data {
        QString id;
        TrainingSubject subject;
        QuestionType type;
        QString scopeId;
        QString stem;
        QStringList options;
        QStringList correctOptions;
        QString explanation;
        qint64 difficulty;
        qint64 personalAttempts;
        double personalCorrectRate;
        qint64 globalAttempts;
        double globalCorrectRate;

        bool operator==(const Data&) const = default;
    };

    Question(std::shared_ptr<const Data> data, int number);

    std::shared_ptr<const Data> _data;
    int _number;
};

} // namespace veyra
