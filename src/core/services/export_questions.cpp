/*
 * Flattens questions into plain export values: subject and type become label text and the correct
 * option keys become letters. The list function calls the single one for each question and looks
 * the note up by question id.
 */
#include "services/export_questions.h"

#include "services/answer_judging.h"
#include "services/answer_letters.h"
#include "services/question_note_service.h"

namespace veyra {

ExportQuestion exportQuestionOf(const Question& question, int number, const QString& note) {
    ExportQuestion exported;
    exported.number = number;
    exported.subjectLabel = trainingSubjectLabel(question.subject());
    exported.typeLabel = questionTypeLabel(question.type());
    exported.stem = question.stem();
    exported.options = question.options();
    exported.answerLetters = lettersFromKeys(correctOptionKeys(question));
    exported.explanation = question.explanation();
    exported.note = note;
    return exported;
}

QList<ExportQuestion> exportQuestionsOf(const QuestionList& questions,
                                        const QuestionNoteService& notes) {
    QList<ExportQuestion> exported;
    exported.reserve(questions.size());
    for (qsizetype index = 0; index < questions.size(); ++index) {
        const Question question = questions.at(index);
        // The number comes from the place in this list: index 0 prints as 1, index 4 as 5. The
        // same question can so carry another number in another export.
        exported.append(
            exportQuestionOf(question, static_cast<int>(index) + 1, notes.note(question.id())));
    }
    return exported;
}

} // namespace veyra
