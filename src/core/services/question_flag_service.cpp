/*
 * Keeps the flagged ids twice, as a list for their order and as a set for quick lookup, with the
 * list mirrored in the preferences store. init() fills both from the store, and toggle() changes
 * them through setFlagged(). The two members have to hold the same ids.
 */
#include "services/question_flag_service.h"

#include "platform/preferences_store.h"
#include "services/app_context.h"

#include <QDebug>

namespace veyra {

namespace {

const QString flaggedKey = QStringLiteral("flagged_question_ids");

} // namespace

QuestionFlagService::QuestionFlagService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {}

QuestionFlagService& QuestionFlagService::instance() {
    return AppContext::current().service<QuestionFlagService>();
}

QString QuestionFlagService::storageKey() {
    return flaggedKey;
}

PreferencesStore& QuestionFlagService::_store() {
    return _context.preferences();
}

void QuestionFlagService::init() {
    _ids.clear();
    _flagged.clear();
    const std::optional<QStringList> read = _store().getStringList(flaggedKey);
    // A missing key is the normal first start and stays silent; only a stored value that is no
    // string list is logged.
    if (!read && _store().contains(flaggedKey)) {
        qWarning().noquote() << "Stored flags are not a list of ids, starting without flags";
    }
    const QStringList stored = read.value_or(QStringList());
    for (const QString& id : stored) {
        if (id.isEmpty() || _flagged.contains(id)) {
            qWarning().noquote() << "Stored flag skipped: an empty or repeated question id";
            continue;
        }
        _ids.append(id);
        _flagged.insert(id);
    }
}

void QuestionFlagService::setFlagged(const QString& questionId, bool flagged) {
    if (questionId.isEmpty() || isFlagged(questionId) == flagged) {
        return;
    }
    // The change is made on a copy, so a throw from the store leaves both members as they were.
    QStringList ids = _ids;
    if (flagged) {
        ids.append(questionId);
    } else {
        ids.removeOne(questionId);
    }
    _store().setStringList(flaggedKey, ids);
    _ids = std::move(ids);
    if (flagged) {
        _flagged.insert(questionId);
    } else {
        _flagged.remove(questionId);
    }
    notifyListenersNextFrame();
}

bool QuestionFlagService::toggle(const QString& questionId) {
    setFlagged(questionId, !isFlagged(questionId));
    // Read back because an empty id is ignored by setFlagged() and stays unflagged.
    return isFlagged(questionId);
}

} // namespace veyra
