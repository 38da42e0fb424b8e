#pragma once

#include "data/json_value.h"
#include "data/question_member_names.h"
#include "models/question_models.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

// Turning the server's loosely typed question objects into questions. Every function here is
// pure and total: no input makes one throw; a question that cannot be used is left out.

namespace veyra {

// The members of a raw question object that normalisation reads, found in one pass over the
// object: a question is asked for some sixty member names (questionMemberKeys), and searching the
// object's members for each costs more than the rest of its normalisation. The object must
// outlive this.
class QuestionMembers {
public:
    static constexpr std::size_t knownCount = questionMemberKeys.size();

    explicit QuestionMembers(const Json& raw);

    const Json& raw() const { return *_raw; }
    // What jsonMember(raw(), name) gives.
    const Json* member(QuestionMemberName name) const { return at(name.slot()); }
    // What firstPresentMember(raw(), names) gives.
    const Json* firstPresent(std::initializer_list<QuestionMemberName> names) const;
    // The member of the name at `slot` of questionMemberKeys.
    const Json* at(std::size_t slot) const;

private:
    static constexpr signed char absent = -1;
    static constexpr signed char farAway = -2;

    // A reload keeps these for a scope's questions at a time, so a member is recorded in a byte:
    // its place among the object's members, else absent (or null), else farAway for a place
    // beyond a byte's reach, which is then searched for by name.
    const Json* _raw;
    std::array<signed char, knownCount> _places;
};

// The questions of a JSON array of raw question objects, numbered consecutively from
// `startNumber` in the order of the array. Elements that are not objects, and objects that do not
// make a usable question, are left out and use no number. A value that is not an array gives no
// questions. A question's subject is the one it names itself, else `defaultSubject`.
QList<Question> parseQuestionsFromApiList(const Json& rawList, const QString& scopeId,
                                          int startNumber, TrainingSubject defaultSubject);

// One raw question object as question `number`, or nothing when it has no type, no stem, no
// options or no correct option.
std::optional<Question> _parseOne(const Json& raw, int number, const QString& scopeId,
                                  TrainingSubject subject);

// _parseOne and questionDedupeKey for a raw object whose raw id (apiQuestionRawId of it) has been
// worked out already: a reload needs it at every step.
std::optional<Question> parseOneWithRawId(const Json& raw, const std::optional<QString>& rawId,
                                          int number, const QString& scopeId,
                                          TrainingSubject subject);
QString questionDedupeKeyWithRawId(const Json& raw, const std::optional<QString>& rawId,
                                   TrainingSubject subject);
// The same over the members of the raw object, found once for both.
std::optional<Question> parseOneWithRawId(const QuestionMembers& members,
                                          const std::optional<QString>& rawId, int number,
                                          const QString& scopeId, TrainingSubject subject);

// The server's own id of the question (`id`, `question_id`, `pk`, the first present, as text;
// an empty text counts), or nothing.
std::optional<QString> apiQuestionRawId(const Json& raw);
std::optional<QString> apiQuestionRawId(const QuestionMembers& members);

// The subject the raw question names in one of its subject members or legal flags, or nothing.
std::optional<TrainingSubject> inferQuestionSubject(const Json& raw);
std::optional<TrainingSubject> inferQuestionSubject(const QuestionMembers& members);

// The key by which raw questions of one load are told apart before parsing: the subject name and
// the raw id, else the subject name and the stem, else the subject name and "|obj|" followed by
// the address of `raw` in its parsed document. That address is unique among the objects alive at
// the same time, so the last kind of key is only meaningful while the documents of one load are
// alive, and two such objects never share a key.
QString questionDedupeKey(const Json& raw, TrainingSubject subject);

// The key by which parsed questions are told apart: the subject name and the raw id recovered from
// the question's id, else the subject name and the stem, else the id itself.
QString questionDedupeKeyFromQuestion(const Question& question);

// The keys above in parts instead of as one text, for the key sets of a reload: building one
// costs no new text (its text is shared with the raw id or the question id it comes from), and
// two keys are equal exactly when their texts are.
class QuestionDedupeKey {
public:
    enum class Kind : quint8 { id, text, object, whole };

    QuestionDedupeKey(TrainingSubject subject, Kind kind, QString owner, qsizetype from = 0)
        : _owner(std::move(owner)), _from(from), _subject(subject), _kind(kind) {}

    Kind kind() const { return _kind; }
    // Not part of the key for the whole kind.
    TrainingSubject subject() const { return _subject; }
    // The part after the subject name and the kind's marker; for the whole kind, the key.
    QStringView text() const { return QStringView(_owner).sliced(_from); }
    // The key as one text, as the QString functions above give it.
    QString toText() const;

    friend bool operator==(const QuestionDedupeKey& a, const QuestionDedupeKey& b) {
        return a._kind == b._kind && (a._kind == Kind::whole || a._subject == b._subject) &&
               a.text() == b.text();
    }
    friend size_t qHash(const QuestionDedupeKey& key, size_t seed = 0) {
        const size_t subject = key._kind == Kind::whole ? 0 : static_cast<size_t>(key._subject);
        return qHash(key.text(), seed) ^ (static_cast<size_t>(key._kind) << 2U | subject);
    }

private:
    QString _owner;
    qsizetype _from;
    TrainingSubject _subject;
    Kind _kind;
};

// questionDedupeKeyWithRawId and questionDedupeKeyFromQuestion in parts.
QuestionDedupeKey questionDedupeKeyPartsWithRawId(const QuestionMembers& members,
                                                  const std::optional<QString>& rawId,
                                                  TrainingSubject subject);
QuestionDedupeKey questionDedupeKeyPartsFromQuestion(const Question& question);

// The key of an option line by which options and answers are compared: its upper-cased letter,
// "✓" or "✕" for a true or false mark, else its first word upper-cased; empty for a blank line.
QString questionOptionKey(const QString& optionLine);

// The steps of parsing, reachable for tests.

// The question id: the scope id, "_" and the raw id; without raw id the scope id, "_n" and the
// number.
QString _parseId(const Json& raw, const QString& scopeId, int number);

// The question type from `options_format`, `question_type`, `type`, `q_type` and `category`.
std::optional<QuestionType> _parseQuestionType(const Json& raw);

// The subject one member value names; `value` is null when the member is absent.
std::optional<TrainingSubject> _inferSubjectFromValue(const Json* value);
// Tests on a trimmed, lower-cased text.
bool _isLegalSubjectText(QStringView text);
bool _isProfessionalSubjectText(QStringView text);
// True when the value names a subject, so that it cannot be a question type.
bool _looksLikeSubjectCategory(const Json* value);

} // namespace veyra
