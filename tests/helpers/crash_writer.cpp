// The child of the crash-durability test: it writes through the real services in a loop until it
// is killed, and reports every write on standard output.
//
//   veyra_test_crash_writer DATA_DIR DOCUMENTS_DIR CATALOG_JSON ROUND SEED REWRITE_EVERY
//
// REWRITE_EVERY is the number of appended journal records after which the preferences journal is
// rewritten (the store's compaction), kept small so that kills land inside compactions too.
// Before each call it prints what it is about to write (a lower-case line) and after the call has
// returned an upper-case line; only upper-case lines are acknowledged writes. Each line is
// written with one write() call, so a kill never leaves half a line behind a complete one.
//
//   a MODE SUBJECT ID CORRECT KEYS INDEX / A ...  recordAnswer (KEYS joined by ",", "-" for none)
//   s IDS / S IDS                                  saveExamScope (IDS as stored, joined by ",")
//   t SUBJECT / T SUBJECT                          toggleTrainingSubject (the subject after it)
//   p PASSWORD / P PASSWORD                        the saved login password (protected value)
//   b ID 0|1 / B ID 0|1        setFlagged (B: whether the question is flagged after the call)
//   o ID TEXT / O ID TEXT      setNote; TEXT runs to the end of the line, "-" for a blank text
//                              (o) or no note (O: the question's note after the call)
//   m ID / M ID                removeFromWrongBook (only ids in the wrong set)
//   u ID / U ID                putBackIntoWrongBook (only ids that left the wrong set)
// Besides answers to new questions, the writer answers questions of the wrong set again in the
// wrong-book mode (a lines as above), so that right answers take them out.
//
// Timed exams, through the timed exam service (one attempt at a time):
//   n QUESTIONS / N ID      a paper started (QUESTIONS: ID:TYPE:CORRECT_KEYS for each question in
//                           paper order, separated by spaces; ID the attempt's id)
//   e INDEX KEY / E INDEX KEYS
//                           a tap on the option KEY of the question at INDEX; KEYS is the whole
//                           answer of that question after the tap, "-" for none
//   g INDEX 0|1 / G INDEX 0|1   the question at INDEX flagged or not (G: its flag after the call)
//   h ID / H ID             the attempt ID handed in (H: the id of the filed record)
//
// Inside a write, the file replacements it makes are reported the same way:
//   c / C    the preferences journal rewritten (compaction)
//   f / F    the user's scope file saved
//   x / X    a timed exam file (a paper, a review or a summary) saved
#include "models/practice_records.h"
#include "platform/preferences_journal.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/timed_exam_service.h"
#include "utils/write_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

using namespace veyra;

namespace {

constexpr auto crashUser = "crash-user";

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    if (::write(STDOUT_FILENO, bytes.constData(), static_cast<size_t>(bytes.size())) !=
        bytes.size()) {
        std::_Exit(3);
    }
}

void reportFileReplacement(ProbedWrite write, bool finished) {
    char16_t letter = u'f';
    if (write == ProbedWrite::journalRewrite) {
        letter = u'c';
    } else if (write == ProbedWrite::timedExamFileSave) {
        letter = u'x';
    }
    const QChar start(letter);
    say(QString(finished ? start.toUpper() : start));
}

QString keysText(const QStringList& keys) {
    return keys.isEmpty() ? QStringLiteral("-") : keys.join(u',');
}

constexpr int timedPaperLength = 20;

// A legal paper of synthetic questions of every type, with ids no other round or step uses. The
// correct keys are drawn too, so that hand-ins file both right and wrong answers.
DrawnTimedExam syntheticPaper(int round, int step, std::mt19937& random) {
    static const QStringList choiceOptions = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                              QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};
    static const QStringList judgeOptions = {QStringLiteral("A. 正确"), QStringLiteral("B. 错误")};
    static const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"),
                                        QStringLiteral("C"), QStringLiteral("D")};
    DrawnTimedExam drawn;
    drawn.paper.subject = TrainingSubject::legal;
    // Far longer than a run lasts: the time never runs out under the test.
    drawn.paper.durationMinutes = 180;
    drawn.paper.passPercent = 60;
    QList<Question> questions;
    for (int number = 1; number <= timedPaperLength; ++number) {
        const auto type = static_cast<QuestionType>(random() % 4);
        const QString id = QStringLiteral("r%1-t%2-%3").arg(round).arg(step).arg(number);
        QStringList correct;
        if (type == QuestionType::judge) {
            correct.append(letters.at(static_cast<qsizetype>(random() % 2)));
        } else if (type == QuestionType::single) {
            correct.append(letters.at(static_cast<qsizetype>(random() % 4)));
        } else {
            for (const QString& letter : letters) {
                if (random() % 2 == 0) {
                    correct.append(letter);
                }
            }
            if (correct.size() < 2) {
                correct = {QStringLiteral("A"), QStringLiteral("C")};
            }
        }
        questions.append(Question(id, TrainingSubject::legal, type, QStringLiteral("1"), number,
                                  QStringLiteral("题干") + id,
                                  type == QuestionType::judge ? judgeOptions : choiceOptions,
                                  correct, QStringLiteral("解析") + id, 0, 0, 0, 0, 0));
        drawn.paper.questionIds.append(id);
    }
    drawn.questions = QuestionList(std::move(questions));
    return drawn;
}

// One step of the timed exam: a paper started when none runs, else mostly a tap, sometimes a
// flag and now and then a hand-in, so that a paper gets many answers before it is filed.
void timedExamStep(TimedExamService& timed, int round, int step, std::mt19937& random) {
    static const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"),
                                        QStringLiteral("C"), QStringLiteral("D")};
    if (!timed.hasAttempt()) {
        const DrawnTimedExam drawn = syntheticPaper(round, step, random);
        QStringList described;
        for (const Question& question : drawn.questions) {
            described.append(question.id() + u':' + questionTypeName(question.type()) + u':' +
                             question.correctOptions().join(u','));
        }
        say(QStringLiteral("n ") + described.join(u' '));
        if (!timed.startPaper(drawn, {})) {
            std::_Exit(4);
        }
        say(QStringLiteral("N ") + timed.attempt().id());
        return;
    }
    const unsigned choice = random() % 20;
    if (choice == 0) {
        const QString id = timed.attempt().id();
        say(QStringLiteral("h ") + id);
        const TimedExamRecord record = timed.handIn();
        say(QStringLiteral("H ") + record.summary.id);
        return;
    }
    const int index = static_cast<int>(random() % timedPaperLength);
    if (choice < 4) {
        const bool flagged = random() % 2 == 0;
        say(QStringLiteral("g %1 %2").arg(index).arg(flagged ? 1 : 0));
        timed.setFlagged(index, flagged);
        say(QStringLiteral("G %1 %2").arg(index).arg(timed.attempt().isFlagged(index) ? 1 : 0));
        return;
    }
    const bool judge = timed.attemptQuestions().at(index).type() == QuestionType::judge;
    const QString& key = letters.at(static_cast<qsizetype>(random() % (judge ? 2 : 4)));
    say(QStringLiteral("e %1 %2").arg(index).arg(key));
    timed.tapOption(index, key);
    say(QStringLiteral("E %1 %2").arg(index).arg(keysText(timed.attempt().answerAt(index))));
}

// A flag set or cleared on one of a few questions, so that flags come and go across rounds.
void flagStep(QuestionFlagService& flags, std::mt19937& random) {
    const QString id = QStringLiteral("flag-%1").arg(random() % 24);
    const bool flagged = random() % 2 == 0;
    say(QStringLiteral("b %1 %2").arg(id).arg(flagged ? 1 : 0));
    flags.setFlagged(id, flagged);
    say(QStringLiteral("B %1 %2").arg(id).arg(flags.isFlagged(id) ? 1 : 0));
}

// A note written, replaced or removed (by a blank text) on one of a few questions; now and then
// one of the longest a note may be.
void noteStep(QuestionNoteService& notes, int round, int step, std::mt19937& random) {
    const QString id = QStringLiteral("note-%1").arg(random() % 16);
    const unsigned kind = random() % 16;
    QString text;
    if (kind < 4) {
        text = QStringLiteral(" \u3000\t");
    } else if (kind == 4) {
        text = QStringLiteral("长笔记 r%1 s%2 ")
                   .arg(round)
                   .arg(step)
                   .leftJustified(QuestionNoteService::maximumLength, u'记');
    } else {
        text = QStringLiteral("笔记 r%1 s%2 %3")
                   .arg(round)
                   .arg(step)
                   .arg(static_cast<quint32>(random()), 8, 16, QChar(u'0'));
    }
    say(QStringLiteral("o ") + id + u' ' + (kind < 4 ? QStringLiteral("-") : text));
    notes.setNote(id, text);
    say(QStringLiteral("O ") + id + u' ' +
        (notes.hasNote(id) ? notes.note(id) : QStringLiteral("-")));
}

// A question taken out of the wrong-question book by hand, or one that left it put back. False
// when there is no such question.
bool bookStep(PracticeProgressService& progress, std::mt19937& random) {
    if (random() % 2 == 0 && !progress.wrongIds().isEmpty()) {
        const QStringList wrong = progress.wrongIds();
        const QString id = wrong.at(static_cast<qsizetype>(random() % wrong.size()));
        say(QStringLiteral("m ") + id);
        progress.removeFromWrongBook(id);
        say(QStringLiteral("M ") + id);
        return true;
    }
    const QList<WrongBookRemovedEntry> removed = progress.removedFromWrongBook();
    if (removed.isEmpty()) {
        return false;
    }
    const QString id = removed.at(static_cast<qsizetype>(random() % removed.size())).questionId;
    say(QStringLiteral("u ") + id);
    progress.putBackIntoWrongBook(id);
    say(QStringLiteral("U ") + id);
    return true;
}

QStringList leafIds(const ExamScopeNode& root) {
    QStringList ids;
    for (const ExamScopeNode& node : root.descendants()) {
        if (node.isLeaf()) {
            ids.append(node.id());
        }
    }
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The lines go out as written: text mode would turn each "\n" into "\r\n".
    _setmode(STDOUT_FILENO, _O_BINARY);
#endif
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s DATA_DIR DOCUMENTS_DIR CATALOG_JSON ROUND SEED REWRITE_EVERY\n",
                     argv[0]);
        return 2;
    }
    const QStringList arguments = QCoreApplication::arguments();
    AppContextOptions options;
    options.dataDir = arguments[1];
    options.documentsDir = arguments[2];
    options.frameMode = FrameScheduler::Mode::Manual;
    options.ownStore = true;
    const int round = arguments[4].toInt();
    std::mt19937 random(arguments[5].toUInt());
    PreferencesJournal::setMaximumRecordsBetweenRewrites(arguments[6].toInt());
    setWriteProbeListener(&reportFileReplacement);

    QFile catalogFile(arguments[3]);
    if (!catalogFile.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const QByteArray catalogBytes = catalogFile.readAll();
    const Json catalog = Json::parse(catalogBytes.cbegin(), catalogBytes.cend());

    AppContext context(options);
    AppContext::setCurrent(&context);
    ExamScopeCatalog& scopes = context.service<ExamScopeCatalog>();
    scopes.setFromApiResponse(catalog);
    const QStringList leaves = leafIds(scopes.rootOrPlaceholder());
    AppSettingsService& settings = context.service<AppSettingsService>();
    PracticeProgressService& progress = context.service<PracticeProgressService>();
    TimedExamService& timed = context.service<TimedExamService>();
    QuestionFlagService& flags = context.service<QuestionFlagService>();
    QuestionNoteService& notes = context.service<QuestionNoteService>();
    settings.init();
    progress.init();
    flags.init();
    notes.init();
    // After the practice progress, as at start-up: a hand-in adds to its wrong set.
    timed.init();
    // What a login does to the settings; it writes the preferences too.
    settings.loadForUser(QString::fromLatin1(crashUser));
    say(QStringLiteral("ready"));

    const std::array<QString, 4> letters = {QStringLiteral("A"), QStringLiteral("B"),
                                            QStringLiteral("C"), QStringLiteral("D")};
    for (int step = 0;; ++step) {
        const int index = round * 100000 + step;
        const unsigned operation = random() % 16;
        switch (operation) {
        case 0:
        case 1:
        case 2:
        case 10: {
            // Mostly a new question in any mode; else one of the wrong set again in the wrong
            // book.
            const bool again = operation == 10 && !progress.wrongIds().isEmpty();
            const auto mode = again ? PracticeMode::wrongBook
                                    : allPracticeModes[random() % allPracticeModes.size()];
            const auto subject =
                random() % 2 == 0 ? TrainingSubject::legal : TrainingSubject::professional;
            const QStringList wrong = progress.wrongIds();
            const QString id = again ? wrong.at(static_cast<qsizetype>(random() % wrong.size()))
                                     : QStringLiteral("r%1-q%2").arg(round).arg(step);
            const bool correct = random() % 2 == 0;
            QStringList keys;
            for (const QString& letter : letters) {
                if (random() % 3 == 0) {
                    keys.append(letter);
                }
            }
            const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                                     .arg(practiceModeName(mode), trainingSubjectName(subject), id,
                                          correct ? QStringLiteral("1") : QStringLiteral("0"),
                                          keys.isEmpty() ? QStringLiteral("-") : keys.join(u','))
                                     .arg(index);
            say(QStringLiteral("a ") + line);
            progress.recordAnswer(index, correct, mode, id, keys, subject);
            say(QStringLiteral("A ") + line);
            break;
        }
        case 3:
        case 4: {
            QStringList chosen;
            for (const QString& leaf : leaves) {
                if (random() % 4 == 0) {
                    chosen.append(leaf);
                }
            }
            if (chosen.isEmpty()) {
                chosen.append(leaves[static_cast<qsizetype>(random() % leaves.size())]);
            }
            say(QStringLiteral("s ") + chosen.join(u','));
            settings.saveExamScope(chosen);
            say(QStringLiteral("S ") + settings.selectedScopeIds().join(u','));
            break;
        }
        case 5: {
            const TrainingSubject next = progress.trainingSubject() == TrainingSubject::legal
                                             ? TrainingSubject::professional
                                             : TrainingSubject::legal;
            say(QStringLiteral("t ") + trainingSubjectName(next));
            progress.toggleTrainingSubject();
            say(QStringLiteral("T ") + trainingSubjectName(progress.trainingSubject()));
            break;
        }
        case 6: {
            const QString password = QStringLiteral("pw-%1-%2-%3")
                                         .arg(round)
                                         .arg(step)
                                         .arg(static_cast<quint32>(random()), 8, 16, QChar(u'0'));
            say(QStringLiteral("p ") + password);
            context.preferences().setProtectedString(QStringLiteral("login_form_password"),
                                                     password);
            say(QStringLiteral("P ") + password);
            break;
        }
        case 7:
            flagStep(flags, random);
            break;
        case 8:
            noteStep(notes, round, step, random);
            break;
        case 9:
            if (!bookStep(progress, random)) {
                flagStep(flags, random);
            }
            break;
        default:
            timedExamStep(timed, round, step, random);
            break;
        }
        context.frames().flush();
    }
}
