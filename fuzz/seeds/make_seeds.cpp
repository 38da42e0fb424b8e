// Writes the seed corpora of the fuzz targets from the project's own data: the stand-in server's
// sample catalog and banks, a small synthetic bank of every payload shape, the test data, and
// files written by the client's own writers (scope files, practice sessions, journals).
//
//   veyra_fuzz_seeds OUTDIR     → OUTDIR/<target>/<seed>
#include "data/json_value.h"
#include "models/practice_records.h"
#include "models/review_schedule_entry.h"
#include "models/timed_exam_attempt.h"
#include "models/wrong_book_record.h"
#include "platform/preferences_store.h"
#include "services/backup_file.h"
#include "services/question_bank_loading.h"
#include "services/question_note_service.h"
#include "services/timed_exam_record.h"
#include "services/user_exam_scope_storage.h"
#include "synthetic_bank.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// Set by main before the first seed function runs. writeSeed resolves its paths against it, and a
// default QDir means the current directory, so a seed written earlier would land there.
QDir outputRoot;

// Creates the target's folder on demand, so callers need no setup. Truncating lets a rerun replace
// seeds of the same name, while files whose names are no longer produced stay in the folder. Names
// must be unique within a target, because a second write under one name silently replaces the
// first. A failed open or a short write ends the program with status 1.
void writeSeed(const QString& target, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(outputRoot.filePath(target));
    QFile file(outputRoot.filePath(target + u'/' + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Ends the program when the file cannot be opened instead of returning empty bytes, which callers
// could not tell from an empty file and would write out as a seed.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

QByteArray dumped(const Json& value) {
    return QByteArray::fromStdString(value.dump());
}

// Malformed text makes the parser throw, and nothing in this program catches it, so a broken
// sample file stops the run before its seeds are written.
Json parsed(const QByteArray& bytes) {
    return Json::parse(bytes.cbegin(), bytes.cend());
}

// Arrays nested `depth` deep, for every member where the client's JSON reading might follow
// the nesting on its stack.
QByteArray deeplyNested(int depth = 3000) {
    // The result is valid JSON: a depth of 3 gives [[[]]], and the default gives 6000 bytes. It
    // can stand wherever a template has room for a value.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Puts the nested arrays in place of every DEEP in a template, so that word must stand unquoted
// where a value belongs and must not occur otherwise. Numbering starts at deep-0 on each call; a
// second call for the same target would overwrite the seeds of the first, so a target passes all
// its templates together.
void writeDeepSeeds(const QString& target, const QList<QByteArray>& templates) {
    for (qsizetype i = 0; i < templates.size(); ++i) {
        // replace() edits in place and the list is const, hence the copy of the template.
        writeSeed(target, QStringLiteral("deep-%1").arg(i),
                  QByteArray(templates[i]).replace("DEEP", deeplyNested()));
    }
}

// The scope responses of the sample folder and of a synthetic bank, as the client receives them.
QList<QPair<QString, QByteArray>> scopeResponses() {
    QList<QPair<QString, QByteArray>> responses;
    QDirIterator files(QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/scopes"), {QStringLiteral("*.json")});
    while (files.hasNext()) {
        const QString path = files.next();
        Json response = parsed(readFile(path));
        // Sets the flag on each sample body, whatever the stored file says.
        response["authorized"] = true;
        responses.append(
            {QStringLiteral("sample-") + QFileInfo(path).completeBaseName(), dumped(response)});
    }
    const server::SyntheticBank synthetic(240, 7);
    // Ids for which the bank has no body are skipped, so the range may be wider than the bank. The
    // seed names keep the id, so a gap does not shift the names after it.
    for (int id = 1001; id <= 1040; ++id) {
        if (const auto body = synthetic.scopeSuccessBody(std::to_string(id))) {
            responses.append(
                {QStringLiteral("synthetic-%1").arg(id), QByteArray::fromStdString(*body)});
        }
    }
    return responses;
}

// Writes each raw question as a seed of its own, and for each non-empty list one array seed with
// its first questions, so both a lone object and an array are in the corpus.
void questionSeeds(const QList<QPair<QString, QByteArray>>& responses) {
    const QByteArray cliQuestions =
        readFile(QStringLiteral(VEYRA_TEST_DATA_DIR "/cli_questions.json"));
    writeSeed(QStringLiteral("question_normaliser"), QStringLiteral("cli-questions"), cliQuestions);
    for (const auto& [name, bytes] : responses) {
        const Json response = parsed(bytes);
        // The lists hold pointers to Json values, not copies, so the response stays a named local
        // that outlives both loops below.
        const ScopeQuestionLists lists = _extractQuestionsFromScopeResponse(response);
        // The counter runs on across the three lists and so keeps the names distinct. With lists
        // of 3, 0 and 5 questions the single seeds are 0 to 2 and 3 to 7, and the array seeds are
        // list-3 and list-8. The empty list writes nothing, so no list number occurs twice.
        int index = 0;
        for (const RawQuestionList* list : {&lists.professional, &lists.legal, &lists.generic}) {
            Json small = Json::array();
            for (const Json* raw : *list) {
                writeSeed(QStringLiteral("question_normaliser"),
                          QStringLiteral("%1-%2").arg(name).arg(index++), dumped(*raw));
                // At most the first four questions go into the array seed, which keeps it small;
                // the later ones are still written singly above.
                if (small.size() < 4) {
                    small.push_back(*raw);
                }
            }
            if (!small.empty()) {
                writeSeed(QStringLiteral("question_normaliser"),
                          QStringLiteral("%1-list-%2").arg(name).arg(index), dumped(small));
            }
        }
    }
}

void bankSeeds(const QList<QPair<QString, QByteArray>>& responses) {
    // The nesting sits once in a question's id, where a plain value is expected, and once in a
    // separate data.items member beside the questions.
    writeDeepSeeds(QStringLiteral("bank_pipeline"),
                   {R"({"professional_questions":[{"id":DEEP,"question_text":"甲","type":1,)"
                    R"("options":["A. 1","B. 2"],"answer":"A"}],"data":{"items":DEEP}})"});
    for (const auto& [name, bytes] : responses) {
        writeSeed(QStringLiteral("bank_pipeline"), name, bytes);
    }
}

void catalogSeeds() {
    writeDeepSeeds(QStringLiteral("exam_scope_catalog"),
                   {R"({"forensic_categories":[{"name":DEEP,"subfields":[{"name":"a",)"
                    R"("practice_scopes":[{"id":DEEP,"name":DEEP}]}]}],"other":DEEP})"});
    writeSeed(QStringLiteral("exam_scope_catalog"), QStringLiteral("sample"),
              readFile(QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json")));
    writeSeed(QStringLiteral("exam_scope_catalog"), QStringLiteral("synthetic"),
              QByteArray::fromStdString(server::SyntheticBank(40, 1).catalogSuccessBody()));
    // One body with many oddities: a null and an empty name, a number among the categories, a
    // blank and an empty id, a subfield without a name, and the id 16 used twice under different
    // names. The raw literal spans several lines, so its line breaks and indentation are part of
    // the seed; JSON allows them between tokens.
    writeSeed(QStringLiteral("exam_scope_catalog"), QStringLiteral("edge-cases"),
              R"({"forensic_categories":[{"name":null,"subfields":[]},5,{"name":"",
              "subfields":[{"name":"a","practice_scopes":[{"id":" ","name":"x"},{"id":"",
              "name":"y"},{"id":16,"name":"z"}]},{"practice_scopes":[{"id":16,"name":"w"}]}]}]})");
}

void iniSeeds() {
    const auto moment = std::chrono::system_clock::now();
    const QString target = QStringLiteral("scope_ini");
    // The ids are given out of order on purpose. The scope_ini harness expects them back sorted as
    // text, which makes the order 10, 16, 9 and not the numeric one.
    const QByteArray plain = UserExamScopeStorage::fileContent(
        {QStringLiteral("16"), QStringLiteral("9"), QStringLiteral("10")}, QStringLiteral("demo"),
        moment);
    writeSeed(target, QStringLiteral("written"), plain);
    writeSeed(target, QStringLiteral("written-chinese-name"),
              UserExamScopeStorage::fileContent({QStringLiteral("21")}, QStringLiteral("考生 甲"),
                                                moment));
    // Works on a copy, so the plain text stays as written. The same selection then appears with a
    // byte order mark and Windows line ends.
    writeSeed(target, QStringLiteral("crlf-bom"),
              "\xEF\xBB\xBF" + QByteArray(plain).replace("\n", "\r\n"));
    // Collects what a hand-edited file may hold: a foreign section with its own scope_ids, spaces
    // around names and values, capitals, a blank and a repeated id, a second scope_ids line and an
    // unknown key. Because of the space before the equals sign, the harness does not find
    // "username=" here and tries only the name "demo".
    writeSeed(target, QStringLiteral("lenient"),
              "# comment\n\n[other]\nscope_ids=1\n[ exam_scope ]\n  username = DEMO \n"
              "configured = TRUE\nscope_ids = 16 , ,21,16\nscope_ids=31,32\nextra=1\n");
    // Has a user and an id but the flag turned off, which exercises the harness's rule that a
    // record the reader returns is configured.
    writeSeed(target, QStringLiteral("not-configured"),
              "[exam_scope]\nusername=demo\nconfigured=false\nscope_ids=16\n");
}

void sessionSeeds() {
    const QString target = QStringLiteral("practice_session");
    // The nested values sit in members the session writer does not use, at the top level and
    // inside a record, so the reader meets them while passing over what it does not know.
    writeDeepSeeds(target, {R"({"other":DEEP,"records":{"a":{"isCorrect":true,)"
                            R"("selectedKeys":[],"x":DEEP}},"currentIndex":1})"});
    PracticeSessionData session;
    session.currentIndex = 3;
    session.records.insert(QStringLiteral("16_77"),
                           QuestionAnswerRecord(true, {QStringLiteral("B")}));
    session.records.insert(QStringLiteral("16_n3"),
                           QuestionAnswerRecord(false, {QStringLiteral("A"), QStringLiteral("C")}));
    // This key holds a quote, a backslash, a line break and a character that takes a surrogate
    // pair in UTF-16, so the writer has to escape some of it and carry the rest through UTF-8.
    session.records.insert(QStringLiteral("法律\"引号\\ 🧪\n"),
                           QuestionAnswerRecord(false, {}));
    writeSeed(target, QStringLiteral("written"), session.toJsonText().toUtf8());
    writeSeed(target, QStringLiteral("empty"), PracticeSessionData().toJsonText().toUtf8());
    // Edge cases for the session reader: null members, the smallest 32-bit integer and one past
    // the largest, a whole number written as 1.0, a repeated record key, record members in either
    // order, an escaped surrogate pair, and an array where an object belongs. The last text is an
    // ordinary literal because its byte order mark and line ends need escapes that a raw literal
    // would leave as text.
    const QList<QByteArray> texts = {
        R"({})",
        R"({"currentIndex":null,"records":null,"other":[1,2,{"x":null}]})",
        R"({"currentIndex":-2147483648,"records":{"a":{"isCorrect":true,"selectedKeys":[]},"a":{"selectedKeys":["B"],"isCorrect":false}}})",
        R"({"records":{"a":5,"a":{"isCorrect":true,"selectedKeys":["\u2713","\ud83e\uddea"]}},"currentIndex":7})",
        R"({"currentIndex":1.0,"records":{}})",
        R"({"currentIndex":2147483648,"records":{}})",
        R"({"records":[],"currentIndex":0})",
        "\xEF\xBB\xBF {\"currentIndex\" : 1 ,\r\n\t\"records\" : { } } ",
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        writeSeed(target, QStringLiteral("edge-%1").arg(i), texts[i]);
    }
}

void timedExamSeeds() {
    const QString target = QStringLiteral("timed_exam_attempt");
    // Fixed clock readings, not the current time, keep the run's own moment out of these seeds.
    const ExamClockReading start{
        .monotonic = std::chrono::hours(3),
        .wall = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797411600000))};
    // Both clocks move on by the same seven minutes, so they agree with each other, and the
    // answers fall well inside the 120 minutes of the paper.
    const ExamClockReading later{.monotonic = start.monotonic + std::chrono::minutes(7),
                                 .wall = start.wall + std::chrono::minutes(7)};
    TimedExamAttempt attempt(
        QStringLiteral("2026-12-16T09:00:00Z"),
        TimedExamPaper{.questionIds = {QStringLiteral("16_77"), QStringLiteral("16_n3"),
                                       QStringLiteral("法律\"引号\\ 🧪\n")},
                       .subject = TrainingSubject::professional,
                       .subfieldId = QStringLiteral("5"),
                       .subfieldTitle = QStringLiteral("法医病理"),
                       .durationMinutes = 120,
                       .passPercent = 60},
        start);
    attempt.setAnswer(0, {QStringLiteral("B")}, later);
    // The keys are passed as C, A, out of alphabetical order.
    attempt.setAnswer(1, {QStringLiteral("C"), QStringLiteral("A")}, later);
    attempt.setFlagged(2, true, later);
    // Has to be written before handIn, which changes the same object; the second seed then shows
    // the finished state.
    writeSeed(target, QStringLiteral("in-progress"), attempt.toJsonText().toUtf8());
    attempt.handIn(later);
    writeSeed(target, QStringLiteral("handed-in"), attempt.toJsonText().toUtf8());
    // mid(1) drops the opening brace of the attempt's text and the template supplies a new one
    // with an extra first member: {"id":1} would become {"x":DEEP,"id":1}. This relies on the text
    // starting with its brace and having at least one member, or the comma would be left dangling.
    writeDeepSeeds(target, {QByteArray(R"({"x":DEEP,)") + attempt.toJsonText().toUtf8().mid(1)});
}

// The files of a handed-in professional paper and of the paper being answered, as the timed exam
// service writes them: questions of every type over two subfields and one of neither, answered
// right, wrong and not at all.
void timedExamRecordSeeds() {
    const QString target = QStringLiteral("timed_exam_record");
    const ExamClockReading start{
        .monotonic = std::chrono::hours(3),
        .wall = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797411600000))};
    const ExamClockReading later{.monotonic = start.monotonic + std::chrono::minutes(41),
                                 .wall = start.wall + std::chrono::minutes(41)};
    const QStringList choices = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                 QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};
    // Builds a question whose options follow from its type: a judge question gets the two fixed
    // right and wrong options, the other types get the four choices. The id is appended to the
    // text and the explanation, so no two questions read the same.
    const auto question = [&choices](const QString& id, QuestionType type, const QString& scopeId,
                                     int number, const QStringList& correct) {
        const QStringList options =
            type == QuestionType::judge
                ? QStringList{QStringLiteral("A. 正确"), QStringLiteral("B. 错误")}
                : choices;
        return Question(id, TrainingSubject::professional, type, scopeId, number,
                        QStringLiteral("题干\"引号\\ 🧪\n") + id, options, correct,
                        QStringLiteral("解析") + id, 0, 0, 0, 0, 0);
    };
    const QList<Question> questions = {question(QStringLiteral("16_77"), QuestionType::single,
                                                QStringLiteral("16"), 1, {QStringLiteral("B")}),
                                       question(QStringLiteral("16_n3"), QuestionType::multiple,
                                                QStringLiteral("16"), 2,
                                                {QStringLiteral("A"), QStringLiteral("C")}),
                                       question(QStringLiteral("17_5"), QuestionType::indefinite,
                                                QStringLiteral("17"), 3, {QStringLiteral("D")}),
                                       question(QStringLiteral("17_9"), QuestionType::judge,
                                                QStringLiteral("17"), 4, {QStringLiteral("A")}),
                                       question(QStringLiteral("99_1"), QuestionType::single,
                                                QStringLiteral("99"), 5, {QStringLiteral("C")})};
    // Scopes 16 and 17 belong to one subfield each. Scope 99 is listed by neither, so question
    // 99_1 exercises the scoring of a question without a subfield.
    const QList<ExamScopeNode> subfields = {
        ExamScopeNode(QStringLiteral("5"), QStringLiteral("法医病理"),
                      {ExamScopeNode(QStringLiteral("16"), QString())}),
        ExamScopeNode(QStringLiteral("6"), QStringLiteral("法医临床"),
                      {ExamScopeNode(QStringLiteral("17"), QString())})};
    TimedExamPaper paper{
        .subject = TrainingSubject::professional, .durationMinutes = 90, .passPercent = 60};
    // The ids go in the order of the question list, so index i in the setAnswer calls below means
    // questions[i].
    for (const Question& each : questions) {
        paper.questionIds.append(each.id());
    }
    // The attempt and the paper content share this id, as files about one paper have to match.
    const QString id = QStringLiteral("20261216090000-0a1b2c3d");
    TimedExamAttempt attempt(id, paper, start);
    const TimedExamPaperContent content{id, questions, subfields};
    writeSeed(target, QStringLiteral("paper"), dumped(timedExamPaperToJson(content)));

    // Question 0 gets its correct key and question 3 too. Question 1 gets only C where A and C are
    // correct. Question 2 is flagged without an answer, and question 4 is left untouched.
    attempt.setAnswer(0, {QStringLiteral("B")}, later);
    attempt.setAnswer(1, {QStringLiteral("C")}, later);
    attempt.setAnswer(3, {QStringLiteral("A")}, later);
    attempt.setFlagged(2, true, later);
    attempt.handIn(later);
    // Scored after the hand-in, so the review and the summary below both describe the same
    // finished attempt and the same score.
    const TimedExamScore score = scoreTimedExam(attempt, questions, subfields);
    const TimedExamReview review{attempt, questions, score.bySubfield};
    const QByteArray reviewBytes = dumped(timedExamReviewToJson(review));
    writeSeed(target, QStringLiteral("review"), reviewBytes);
    writeSeed(target, QStringLiteral("summary"),
              dumped(timedExamSummaryToJson(summarizeTimedExam(attempt, score))));
    // The first template adds a nested member in front of a valid review, as for the attempt
    // seeds; the second puts nested arrays where the attempt and the questions belong.
    writeDeepSeeds(target, {QByteArray(R"({"x":DEEP,)") + reviewBytes.mid(1),
                            QByteArray(R"({"attempt":DEEP,"questions":DEEP,"by_subfield":[]})")});
}

// The records of a journal file as the journal target's input: a flags byte, then each
// record's payload behind a 2-byte length (records of 64 KiB and more are left out).
QByteArray journalInput(const QByteArray& file) {
    // The flags byte is 0: the harness adds the magic and seals the records itself. That is why
    // the checksums of the source file are dropped here.
    QByteArray input(1, '\0');
    // Skips the eight bytes of the magic. Each record then has a 20-byte header, a 4-byte
    // little-endian length and a 16-byte checksum, followed by the payload.
    qsizetype position = 8;
    while (position + 20 <= file.size()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData() + position);
        const qsizetype length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
        if (length < 0x10000) {
            // Low byte first, as the harness reads it: a payload of 300 bytes is written as 0x2c
            // 0x01.
            input.append(static_cast<char>(length & 0xff));
            input.append(static_cast<char>(length >> 8));
            input.append(file.mid(position + 20, length));
        }
        // Runs for left-out records as well, so the ones after them are still found. A 300-byte
        // payload moves the position on by 320.
        position += 20 + length;
    }
    return input;
}

void journalSeeds() {
    const QString target = QStringLiteral("preferences_journal");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.journal"));
    {
        // The store is destroyed at the end of this block, before the same path is read below, so
        // the read does not overlap with a live writer.
        PreferencesStore store(path);
        store.setString(QStringLiteral("login_account"), QStringLiteral("demo"));
        store.setBool(QStringLiteral("exam_scope_configured"), true);
        store.setStringList(QStringLiteral("exam_scope_selected_ids"),
                            {QStringLiteral("16"), QStringLiteral("21")});
        store.setStringList(QStringLiteral("empty_list"), {});
        PracticeSessionData session;
        for (int i = 0; i < 12; ++i) {
            session.records.insert(QStringLiteral("16_%1").arg(i),
                                   QuestionAnswerRecord(i % 3 != 0, {QStringLiteral("A")}));
        }
        store.setString(QStringLiteral("practice_session_sequential_legal"), session.toJsonText());
        // Id 16_5 is among the twelve stored above, so the second write of this key changes only a
        // part in the middle of a long text, the kind of change the journal can record as a
        // splice.
        session.records.insert(QStringLiteral("16_5"), QuestionAnswerRecord(false, {}));
        store.setString(QStringLiteral("practice_session_sequential_legal"), session.toJsonText());
        QStringList wrong;
        for (int i = 0; i < 70; ++i) {
            wrong.append(QStringLiteral("16_%1").arg(i));
        }
        store.setStringList(QStringLiteral("wrong_question_ids"), wrong);
        // Puts one id between 16_29 and 16_30, so the second write differs from the first only in
        // the middle of a long list.
        wrong.insert(30, QStringLiteral("17_1"));
        store.setStringList(QStringLiteral("wrong_question_ids"), wrong);
        {
            // Groups a new value and a removal in one batch, beside the single changes made around
            // it.
            PreferencesStore::Batch batch(store);
            store.setString(QStringLiteral("training_subject"), QStringLiteral("professional"));
            store.remove(QStringLiteral("empty_list"));
            batch.commit();
        }
        store.remove(QStringLiteral("login_account"));
    }
    const QByteArray file = readFile(path);
    writeSeed(target, QStringLiteral("records"), journalInput(file));
    // Flag 1 makes the harness use the rest unchanged, so this seed keeps the magic and the
    // checksums the store really wrote.
    writeSeed(target, QStringLiteral("raw"), QByteArray(1, '\1') + file);
    // Torn files: one without its last byte, one cut 30 bytes before the end, one that stops after
    // the magic and the first record's length (8 + 4 bytes), and one with the magic alone. The
    // names carry the remaining length, so the first two change when the journal's size does.
    for (const qsizetype cut : {file.size() - 1, file.size() - 30, qsizetype(12), qsizetype(8)}) {
        writeSeed(target, QStringLiteral("raw-cut-%1").arg(cut),
                  QByteArray(1, '\1') + file.left(cut));
    }
    // Swaps the flags byte 0 for 2, on which the harness alters the first checksum byte of the
    // last whole record; the records before it stay sealed.
    writeSeed(target, QStringLiteral("records-spoiled"),
              QByteArray(1, '\2') + journalInput(file).mid(1));
}

// Wrong-book records as the ledger writes them and as outside edits may leave them, and small
// stores of flags, notes and records in the target's line form (fuzz/wrong_book_stores_fuzz.cpp).
void wrongBookSeeds() {
    const QString target = QStringLiteral("wrong_book_stores");
    // The records differ in which of the two optional times they have, and the last is left at its
    // defaults. The store lines below take their ids from the position in this list, so reordering
    // it changes those seeds too.
    const QList<WrongBookRecord> records = {
        {1767225600000, 1, std::nullopt, WrongBookRemoval::answered},
        {1767225600000, 4, 1767312000000, WrongBookRemoval::manual},
        {std::nullopt, 2, 1767312000000, WrongBookRemoval::answered},
        {},
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        writeSeed(target, QStringLiteral("record-%1").arg(i), records[i].toJsonText().toUtf8());
    }
    // A negative time, a removal time without its removedHow, a count written as 1.0, and a null
    // addedAt. The second text is used again in the store seed below.
    const QList<QByteArray> damaged = {
        R"({"addedAt":-1,"wrongCount":1})",
        R"({"wrongCount":1,"removedAt":5})",
        R"({"wrongCount":1.0,"removedAt":5,"removedHow":"manual"})",
        R"({"addedAt":null,"wrongCount":3,"removedAt":4102444800000,"removedHow":"answered"})",
    };
    for (qsizetype i = 0; i < damaged.size(); ++i) {
        writeSeed(target, QStringLiteral("record-edge-%1").arg(i), damaged[i]);
    }
    const QByteArray line = "\n";
    // A line is its kind letter followed directly by an id, with tabs between the fields. The
    // lines include a repeated id, an empty field, a note that is only a space and a note with an
    // empty id.
    QByteArray store = "w16_1\t16_2\t16_3\t16_2\tgone\n"
                       "f16_2\t\t16_9\t16_2\n"
                       "n16_1\t" +
                       QStringLiteral("鉴定时限 30 日").toUtf8() + line +
                       "n16_2\t \n"
                       "n\ta note of no question\n"
                       "N16_3\ta\tb\n"
                       "R16_3\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Gives the ids 16_1, gone, 16_3 and 16_4; "gone" is the id that also closes the first
        // line of the store.
        const QByteArray id = i == 1 ? "gone" : "16_" + QByteArray::number(i + 1);
        store += "r" + id + "\t" + records[i].toJsonText().toUtf8() + line;
    }
    // A second record line for 16_3, this time with a damaged text, and a record line with an
    // empty id.
    store += "r16_3\t" + damaged[1] + line + "r\t" + records[0].toJsonText().toUtf8() + line;
    writeSeed(target, QStringLiteral("store"), store);
    writeSeed(target, QStringLiteral("store-typed-wrongly"),
              "F16_1\nw\nr16_1\tnot json\nn16_1\t\nN16_2\n");
    // One character more than the service's maximum, to meet the limit from just above.
    writeSeed(target, QStringLiteral("store-long-note"),
              "w16_1\nn16_1\t" + QByteArray(QuestionNoteService::maximumLength + 1, 'x') + line);
}

void serverSeeds() {
    const QString target = QStringLiteral("stand_in_server");
    writeDeepSeeds(target, {R"({"username":"demo","password":"veyra2026","x":DEEP})",
                            R"({"username":"demo","password":"veyra2026","practice_scope_id":16,)"
                            R"("practice_scope_name":DEEP})"});
    // Login bodies with and without a scope, the scope id as a number, a text, 16.0 and a negative
    // number, a wrong password, the "faulty-" user names, members of the wrong type, an array, and
    // text that is not JSON. Names follow the position, body-0 to body-13, so a new body belongs
    // at the end if the others are to keep theirs.
    const QList<QByteArray> bodies = {
        R"({"username":"demo","password":"veyra2026"})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":16,"practice_scope_name":"人体损伤程度鉴定"})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":17})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":"16"})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":16.0})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":-1,"practice_scope_name":5})",
        R"({"username":"demo","password":"wrong","practice_scope_id":16})",
        R"({"username":"faulty-html","password":"x","practice_scope_id":16})",
        R"({"username":"faulty-refuse","password":"x"})",
        R"({"username":"faulty-close-mid-body","password":"x","practice_scope_id":17})",
        R"({"username":"demo","password":"veyra2026","practice_scope_id":26})",
        R"({"username":1,"password":null})",
        R"([{"username":"demo"}])",
        "not json",
    };
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        writeSeed(target, QStringLiteral("body-%1").arg(i), bodies[i]);
    }
}

// The review schedule's entries as the service writes them: each step, a mastered one, and the
// edges of the days it reads.
void reviewScheduleSeeds() {
    const QString target = QStringLiteral("review_schedule");
    // lastStep itself is included. The due days lie three days apart, so step 2 is due six days
    // after step 0.
    for (int step = 0; step <= ReviewScheduleEntry::lastStep; ++step) {
        writeSeed(target, QStringLiteral("step-%1").arg(step),
                  ReviewScheduleEntry::scheduled(step, QDate(2027, 1, 5).addDays(step * 3))
                      .toJsonText()
                      .toUtf8());
    }
    writeSeed(target, QStringLiteral("mastered"),
              ReviewScheduleEntry::masteredOn(QDate(2027, 3, 1)).toJsonText().toUtf8());
    // This seed and the next hold the first and the last day of the range the harness accepts,
    // both ends included.
    writeSeed(target, QStringLiteral("first-day"),
              ReviewScheduleEntry::scheduled(0, QDate(1970, 1, 1)).toJsonText().toUtf8());
    writeSeed(target, QStringLiteral("last-day"),
              ReviewScheduleEntry::masteredOn(QDate(2100, 12, 31)).toJsonText().toUtf8());
    // Nesting once in an unknown member beside valid ones, and once as the value of mastered
    // itself.
    writeDeepSeeds(target, {R"({"step":1,"due":"2027-01-05","x":DEEP})", R"({"mastered":DEEP})"});
}

} // namespace

// Backups as the backup service writes them: one of every kind (texts with quotes, line breaks
// and Chinese, a file that is not UTF-8), an empty one, and one cut off.
void backupSeeds() {
    const QString target = QStringLiteral("backup_reader");
    BackupContent content;
    content.trainingSubject = QStringLiteral("professional");
    content.scopeIds = {QStringLiteral("16"), QStringLiteral("17")};
    PracticeSessionData session;
    session.currentIndex = 1;
    session.records.insert(QStringLiteral("16_77"),
                           QuestionAnswerRecord(false, {QStringLiteral("B")}));
    content.sessions.insert(QStringLiteral("practice_session_sequential_legal"),
                            session.toJsonText());
    // A session with nothing in it, beside the one with a record above.
    content.sessions.insert(QStringLiteral("practice_session_review_professional"),
                            PracticeSessionData{}.toJsonText());
    content.wrongIds = {QStringLiteral("16_77"), QStringLiteral("17_5")};
    content.wrongBookRecords.insert(QStringLiteral("16_77"),
                                    QStringLiteral("{\"addedAt\":1797411600000,\"wrongCount\":2}"));
    content.flaggedIds = {QStringLiteral("17_5")};
    content.notes.insert(QStringLiteral("16_77"), QStringLiteral("第一行\n\"引号\" \\ 🧪"));
    // An entry with a step but no due day. The backup holds such entries as plain texts, so an
    // incomplete one can be stored as it is.
    content.reviewSchedule.insert(QStringLiteral("16_77"), QStringLiteral("{\"step\":2}"));
    content.currentAttempt = QStringLiteral("{\"id\":\"a1\"}");
    content.timedExamChoices.insert(QStringLiteral("timed_exam_choice_duration_minutes"),
                                    QStringLiteral("90"));
    content.timedExamFiles.insert(QStringLiteral("a0.summary.json"), "{\"id\":\"a0\"}");
    // The explicit length is needed: the data starts with a zero byte, at which a constructor
    // taking only the pointer would stop and give an empty array. The bytes 0xff and 0xfe do not
    // occur in UTF-8.
    content.timedExamFiles.insert(QStringLiteral("a1.paper.json"), QByteArray("\x00\xff\xfe", 3));
    const QByteArray full = BackupFile{QStringLiteral("demo"), 1797411600000, content}.toBytes();
    writeSeed(target, QStringLiteral("every-kind"), full);
    writeSeed(target, QStringLiteral("empty"), BackupFile{QString(), 0, {}}.toBytes());
    // Cuts at half the byte count, wherever that falls, even inside a value or a multi-byte
    // character.
    writeSeed(target, QStringLiteral("cut-off"), full.left(full.size() / 2));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: veyra_fuzz_seeds OUTDIR\n");
        return 2;
    }
    // A relative OUTDIR is taken from the current directory. This line has to stay ahead of the
    // seed functions, which reach the folder only through outputRoot.
    outputRoot = QDir(QString::fromLocal8Bit(argv[1]));
    // Built once and shared, so the question and the bank corpora come from the same responses
    // under the same names. The other functions take nothing from each other and write to separate
    // targets, so their order does not matter.
    const auto responses = scopeResponses();
    questionSeeds(responses);
    bankSeeds(responses);
    catalogSeeds();
    iniSeeds();
    sessionSeeds();
    timedExamSeeds();
    timedExamRecordSeeds();
    reviewScheduleSeeds();
    backupSeeds();
    journalSeeds();
    wrongBookSeeds();
    serverSeeds();
    return 0;
}
