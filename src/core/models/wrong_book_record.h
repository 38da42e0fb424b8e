#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace veyra {

// How a question left the wrong-question book.
enum class WrongBookRemoval {
    // Answered correctly while practising the wrong-question book.
    answered,
    // Taken out by the candidate on the wrong-book page.
    manual,
};

// A question in the wrong-question book, as the wrong-book page lists it.
struct WrongBookEntry {
    QString questionId;
    // Absent for questions that entered the book before dates were kept.
    std::optional<QDateTime> addedAt;
    // Wrong practice answers to the question, and each handed-in timed paper that brought it into
    // the book.
    int wrongCount = 0;

    bool operator==(const WrongBookEntry&) const = default;
};

// A question that left the wrong-question book.
struct WrongBookRemovedEntry {
    QString questionId;
    QDateTime removedAt;
    WrongBookRemoval how = WrongBookRemoval::answered;
    std::optional<QDateTime> addedAt;
    int wrongCount = 0;

    bool operator==(const WrongBookRemovedEntry&) const = default;
};

// What Veyra keeps of one question's way through the wrong-question book, beside the book's own
// id list: when it last entered, how often it was answered wrongly, and when and how it last
// left. Whether it is in the book now is the id list's word alone; a record of a question in the
// book carries no removal.
//
// Stored as compact JSON under "wrong_book_record_" + the question id:
//   {"addedAt":ms,"wrongCount":n,"removedAt":ms,"removedHow":"answered"|"manual"}
// times in milliseconds since 1970 (UTC); "addedAt" and the two removal members may be absent
// (the removal members come together).
struct WrongBookRecord {
    std::optional<qint64> addedAtMs;
    int wrongCount = 0;
    std::optional<qint64> removedAtMs;
    WrongBookRemoval removedHow = WrongBookRemoval::answered;

    QString toJsonText() const;
    // The record a stored text describes, or nothing when it is not exactly such a form (another
    // type of member, a time outside 1970–2100, a negative count, a removal half given).
    static std::optional<WrongBookRecord> fromJsonText(const QString& text);

    bool operator==(const WrongBookRecord&) const = default;
};

} // namespace veyra
