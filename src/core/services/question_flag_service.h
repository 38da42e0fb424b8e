#pragma once

#include "utils/safe_change_notifier_mixin.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace veyra {

class AppContext;
class PreferencesStore;

// The questions the candidate flagged ("收藏") to come back to, in the order they were flagged.
// Kept by id, also for questions the bank no longer holds: they come back with their scope.
// Every change is durable when it returns (std::runtime_error when it cannot be written, the
// flags then stay as they were) and is reported after the next frame.
//
// Stored under "flagged_question_ids" as a list of ids in flagging order.
class QuestionFlagService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit QuestionFlagService(AppContext& context);

    static QuestionFlagService& instance();
    static QString storageKey();

    // Reads the stored flags; an empty or repeated id (only from outside edits) is skipped and
    // logged. No notification.
    void init();

    bool isFlagged(const QString& questionId) const { return _flagged.contains(questionId); }
    // Every flagged id in flagging order.
    const QStringList& flaggedIds() const { return _ids; }
    // Flags or unflags the question; a flag set again keeps its place. Nothing is written when
    // nothing changes.
    void setFlagged(const QString& questionId, bool flagged);
    // Flips the question's flag and returns whether it is flagged now.
    bool toggle(const QString& questionId);

private:
    PreferencesStore& _store();

    AppContext& _context;
    QStringList _ids;
    QSet<QString> _flagged;
};

} // namespace veyra
