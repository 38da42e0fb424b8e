/*
 * Produces finished exam records without running an exam in the window. A paper and its questions
 * are built from short descriptions, then a real attempt is started, answered and handed in on
 * made-up clock readings. The attempt is scored by the same service code, and summary and review
 * both come from that one score, so they agree.
 */
#include "support/timed_exam_records.h"

#include "services/timed_exam_scoring.h"

namespace veyra::test {

using namespace std::chrono_literals;

TimedExamRecord handedInRecord(const QList<PaperQuestion>& questions, const PaperSettings& settings,
                               const QString& id) {
    const QStringList options = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                 QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};
    TimedExamPaper paper;
    paper.subject = settings.subject;
    paper.subfieldTitle = settings.subfieldTitle;
    // A titled paper gets the id of the first node in twoSubfields(), whatever the title says.
    paper.subfieldId = settings.subfieldTitle.isEmpty() ? QString() : QStringLiteral("5");
    paper.durationMinutes = settings.durationMinutes;
    paper.passPercent = settings.passPercent;
    QList<Question> paperQuestions;
    for (int index = 0; index < questions.size(); ++index) {
        const PaperQuestion& each = questions.at(index);
        // Ids follow list order from q1, and the same index later pairs an answer with its
        // question.
        const QString questionId = QStringLiteral("q%1").arg(index + 1);
        paper.questionIds.append(questionId);
        paperQuestions.append(Question(questionId, settings.subject, each.type, each.scopeId,
                                       index + 1, QStringLiteral("题干") + questionId, options,
                                       each.correctKeys, QStringLiteral("解析") + questionId, 0, 0,
                                       0, 0, 0));
    }
    const auto handedIn = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(settings.handedInAt.toMSecsSinceEpoch()));
    // The start is worked back from the hand-in time: handed in at 10:00 after 30 minutes, the
    // attempt starts at 9:30 with the monotonic clock at 1h, and ends at 10:00 and 1h30. Both
    // clocks must advance equally.
    ExamClockReading now{1h, handedIn - settings.elapsed};
    TimedExamAttempt attempt(id, paper, now);
    for (int index = 0; index < questions.size(); ++index) {
        attempt.setAnswer(index, questions.at(index).chosenKeys, now);
    }
    now.monotonic += settings.elapsed;
    now.wall += settings.elapsed;
    attempt.handIn(now);

    // Only professional papers are scored against subfields; other subjects pass an empty list.
    const QList<ExamScopeNode> subfields =
        settings.subject == TrainingSubject::professional ? twoSubfields() : QList<ExamScopeNode>();
    const TimedExamScore score = scoreTimedExam(attempt, paperQuestions, subfields);
    TimedExamRecord record;
    record.summary = summarizeTimedExam(attempt, score);
    record.review = TimedExamReview{attempt, paperQuestions, score.bySubfield};
    return record;
}

QList<ExamScopeNode> twoSubfields() {
    return {ExamScopeNode(QStringLiteral("5"), QStringLiteral("法医病理"),
                          {ExamScopeNode(QStringLiteral("16"), QStringLiteral("死因鉴定"))}),
            ExamScopeNode(QStringLiteral("6"), QStringLiteral("法医临床"),
                          {ExamScopeNode(QStringLiteral("17"), QStringLiteral("损伤程度"))})};
}

QList<PaperQuestion> fiveQuestionPaper() {
    const auto keys = [](std::initializer_list<const char*> letters) {
        QStringList list;
        for (const char* letter : letters) {
            list.append(QString::fromLatin1(letter));
        }
        return list;
    };
    // The cases differ on purpose: a match, a match with keys in another order, a wrong answer, a
    // correct one whose scope 99 is in neither of twoSubfields(), and one left unanswered. Scope
    // 16 falls under subfield 5 and scope 17 under 6.
    return {
        {QuestionType::single, QStringLiteral("16"), keys({"B"}), keys({"B"})},
        {QuestionType::multiple, QStringLiteral("16"), keys({"A", "C"}), keys({"C", "A"})},
        {QuestionType::judge, QStringLiteral("17"), keys({"A"}), keys({"B"})},
        {QuestionType::single, QStringLiteral("99"), keys({"D"}), keys({"D"})},
        {QuestionType::indefinite, QStringLiteral("17"), keys({"A", "B", "D"}), {}},
    };
}

} // namespace veyra::test
