#include "models/question_models.h"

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

Question::Question(QString id, TrainingSubject subject, QuestionType type, QString scopeId,
                   int number, QString stem, QStringList options, QStringList correctOptions,
                   QString explanation, qint64 difficulty, qint64 personalAttempts,
                   double personalCorrectRate, qint64 globalAttempts, double globalCorrectRate)
    : _data(std::make_shared<const Data>(
          Data{std::move(id), subject, type, std::move(scopeId), std::move(stem),
               std::move(options), std::move(correctOptions), std::move(explanation), difficulty,
               personalAttempts, personalCorrectRate, globalAttempts, globalCorrectRate})),
      _number(number) {}

Question::Question(std::shared_ptr<const Data> data, int number)
    : _data(std::move(data)), _number(number) {}

Question Question::withNumber(int number) const {
    return Question(_data, number);
}

bool operator==(const Question& a, const Question& b) {
    return a._number == b._number && (a._data == b._data || *a._data == *b._data);
}

} // namespace veyra
