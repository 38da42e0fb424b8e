#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

namespace veyra {

// The ways of practising; each keeps its own progress per training subject. The first three are
// the exam tab's; `flagged` practises the flagged questions, `search` the hits of a search, whose
// progress lives only until the next search, and `review` the mistakes due for review today.
enum class PracticeMode { sequential, mockExam, wrongBook, flagged, search, review };

// The exam tab's three modes, whose six sessions are stored under their own keys.
inline constexpr std::array<PracticeMode, 3> allPracticeModes = {
    PracticeMode::sequential, PracticeMode::mockExam, PracticeMode::wrongBook};

// Every mode whose sessions are kept across restarts: all but a search's.
inline constexpr std::array<PracticeMode, 5> storedPracticeModes = {
    PracticeMode::sequential, PracticeMode::mockExam, PracticeMode::wrongBook,
    PracticeMode::flagged, PracticeMode::review};

// "sequential", "mockExam", "wrongBook", "flagged", "search", "review": the names written into
// preference keys.
QString practiceModeName(PracticeMode mode);
// "顺序练习", "模拟考试", "我的错题", "我的收藏", "搜索练习", "今日复习": the title of the
// practice page.
QString practiceModeLabel(PracticeMode mode);
// "PracticeMode." + the name, for logs and test output.
QString practiceModeDiagnosticText(PracticeMode mode);

// One answer to one question. A value: it is replaced, never edited.
class QuestionAnswerRecord {
public:
    QuestionAnswerRecord(bool isCorrect, QStringList selectedKeys);

    bool isCorrect() const { return _isCorrect; }
    // The chosen option keys in the order they were selected.
    const QStringList& selectedKeys() const { return _selectedKeys; }

    bool operator==(const QuestionAnswerRecord&) const = default;

private:
    bool _isCorrect;
    QStringList _selectedKeys;
};

// The latest answer per question id, in the order the questions were first answered: a question
// answered again keeps its place. Copies are cheap (shared until changed).
class PracticeRecordMap {
public:
    using Entry = std::pair<QString, QuestionAnswerRecord>;

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool contains(const QString& questionId) const { return _positions.contains(questionId); }
    std::optional<QuestionAnswerRecord> value(const QString& questionId) const;
    // Replaces the record of `questionId` in its place, or appends it.
    void insert(const QString& questionId, QuestionAnswerRecord record);
    // Room for `count` records, so that reading a stored session grows nothing.
    void reserve(qsizetype count);

    QList<Entry>::const_iterator begin() const { return _entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return _entries.cend(); }

    bool operator==(const PracticeRecordMap& other) const { return _entries == other._entries; }

private:
    QList<Entry> _entries;
    QHash<QString, qsizetype> _positions;
};

// The progress of one practice mode in one subject. Every list of that mode and subject (the
// whole subject, one subfield, any mock paper) shares it.
struct PracticeSessionData {
    // The 0-based position in the practice list last shown or answered.
    int currentIndex = 0;
    PracticeRecordMap records;

    // The counts over a practice list: records of questions outside the list are ignored, and an
    // id that occurs twice in the list counts once.
    int answeredCountFor(const QStringList& questionIds) const;
    int correctCountFor(const QStringList& questionIds) const;
    int wrongCountFor(const QStringList& questionIds) const;
    // Correct answers among the list's ids as a percentage of `total`, unrounded; 0 when `total`
    // is not positive.
    double accuracyPercentFor(const QStringList& questionIds, int total) const;

    // {"currentIndex":n,"records":{"<id>":{"isCorrect":b,"selectedKeys":[...]},...}}, members in
    // this order and records in map order.
    nlohmann::ordered_json toJson() const;
    // The JSON form as compact text (no spaces, no line breaks).
    QString toJsonText() const;

    // The session a JSON form describes, or nothing when it is not exactly such a form:
    // "currentIndex" an integer or absent (0), "records" an object or absent (empty), each
    // record with a boolean "isCorrect" and an array of strings "selectedKeys". Absent means
    // missing or null. Members not named here are ignored.
    static std::optional<PracticeSessionData> fromJson(const nlohmann::ordered_json& json);
    // fromJson over the text, which must be valid JSON; read without building the document
    // (models/practice_session_text.h).
    static std::optional<PracticeSessionData> fromJsonText(const QString& text);

    bool operator==(const PracticeSessionData&) const = default;
};

} // namespace veyra
