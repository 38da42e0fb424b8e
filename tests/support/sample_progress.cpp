/*
 * Creates one set of sample progress by calling the services in the order a user's actions would,
 * rather than by writing stored data. Practice answers come first, then a flag and a note on
 * questions already answered, then two timed papers, of which the second stays open. Ids are built
 * from the tag, which keeps sets made with different tags apart.
 */
#include "support/sample_progress.h"

#include "models/question_models.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/review_schedule_service.h"
#include "services/timed_exam_service.h"

namespace veyra::test {

namespace {

// Builds a paper without the question bank: two single-choice questions whose right answer is A.
// For the tag "xa" the ids are xa-t0 and xa-t1, numbered 1 and 2.
DrawnTimedExam twoQuestionPaper(const QString& tag) {
    DrawnTimedExam drawn;
    drawn.paper.subject = TrainingSubject::legal;
    drawn.paper.durationMinutes = 60;
    drawn.paper.passPercent = 60;
    QList<Question> questions;
    for (int index = 0; index < 2; ++index) {
        const QString id = tag + QStringLiteral("-t") + QString::number(index);
        questions.append(Question(id, TrainingSubject::legal, QuestionType::single,
                                  QStringLiteral("101"), 0, QStringLiteral("题干") + id,
                                  {QStringLiteral("甲"), QStringLiteral("乙")},
                                  {QStringLiteral("A")}, QStringLiteral("解析"), 0, 0, 0, 0, 0)
                             .withNumber(index + 1));
        // Added in the same loop as the question, so the paper's ids and the drawn questions keep
        // the same order.
        drawn.paper.questionIds.append(id);
    }
    drawn.questions = QuestionList(std::move(questions));
    return drawn;
}

} // namespace

void makeSampleProgress(const QString& tag) {
    AppContext& context = AppContext::current();
    // Listening from now on: the questions entering the book are scheduled for review.
    context.service<ReviewScheduleService>();
    PracticeProgressService& progress = context.service<PracticeProgressService>();
    const QString wrong = tag + QStringLiteral("-w");
    const QString right = tag + QStringLiteral("-r");
    progress.recordAnswer(0, false, PracticeMode::sequential, wrong, {QStringLiteral("B")},
                          TrainingSubject::legal);
    progress.recordAnswer(1, true, PracticeMode::sequential, right, {QStringLiteral("A")},
                          TrainingSubject::legal);
    // The same question a second time, with another mode and subject, so one id has answers in two
    // modes.
    progress.recordAnswer(0, true, PracticeMode::mockExam, right, {QStringLiteral("A")},
                          TrainingSubject::professional);
    // Answered wrongly first so that there is something to remove: the removal below leaves a
    // record, while the "-w" question stays in the book.
    progress.recordAnswer(0, false, PracticeMode::flagged, tag + QStringLiteral("-gone"),
                          {QStringLiteral("C")}, TrainingSubject::legal);
    progress.removeFromWrongBook(tag + QStringLiteral("-gone"));

    context.service<QuestionFlagService>().setFlagged(right, true);
    context.service<QuestionNoteService>().setNote(wrong, QStringLiteral("笔记：") + tag);

    TimedExamService& timed = context.service<TimedExamService>();
    timed.rememberChoices({TrainingSubject::legal, QString(), 90, 70});
    // The suffixes "a" and "b" give the two papers different question ids, still starting with the
    // tag.
    timed.startPaper(twoQuestionPaper(tag + QStringLiteral("a")), {});
    // B is wrong and the second question stays unanswered, so this paper is handed in with no
    // right answer against a pass mark of 60 percent.
    timed.tapOption(0, QStringLiteral("B"));
    timed.handIn();
    timed.startPaper(twoQuestionPaper(tag + QStringLiteral("b")), {});
    // Answers the second question only, and no hand-in follows: this paper must stay in progress.
    timed.tapOption(1, QStringLiteral("B"));
}

} // namespace veyra::test
