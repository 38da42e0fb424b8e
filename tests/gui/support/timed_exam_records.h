#pragma once

#include "services/timed_exam_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace veyra::test {

// One question of a hand-made timed paper: its type, scope and correct keys, and the keys the
// candidate chose (none: unanswered). Options are "A. 甲" to "D. 丁".
struct PaperQuestion {
    QuestionType type;
    QString scopeId;
    QStringList correctKeys;
    QStringList chosenKeys;
};

struct PaperSettings {
    TrainingSubject subject = TrainingSubject::professional;
    QString subfieldTitle;
    int durationMinutes = 120;
    int passPercent = 60;
    std::chrono::milliseconds elapsed{0};
    // When it was handed in, local time.
    QDateTime handedInAt = QDateTime(QDate(2026, 12, 16), QTime(15, 4, 30));
};

// A paper handed in with those answers, marked, with its review: what the service files.
TimedExamRecord handedInRecord(const QList<PaperQuestion>& questions, const PaperSettings& settings,
                               const QString& id = QStringLiteral("exam-1"));

// 法医病理 (scope 16) and 法医临床 (scope 17), the subfields a professional paper is tabled by.
QList<ExamScopeNode> twoSubfields();

// Five questions, three right: single 16 ✓, multiple 16 ✓, judge 17 ✗ (chose B for A),
// single 99 ✓, indefinite 17 unanswered.
QList<PaperQuestion> fiveQuestionPaper();

} // namespace veyra::test
