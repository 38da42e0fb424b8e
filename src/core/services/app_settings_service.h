#pragma once

#include "data/exam_scope_tree.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QString>
#include <QStringList>

namespace veyra {

class AppContext;

// Who is logged in and which practice scopes (leaf ids of the catalog) that user has chosen.
// The preferences store mirrors the current state; the user's scope file keeps each user's
// selection across logouts. Changes are reported after the next frame, never at once.
//
// Invariant after loadForUser, saveExamScope and clearLoginAccount: the configured flag is true
// exactly when the selection is non-empty (init may leave it true with an empty selection until
// the next login, because no catalog exists yet at start-up).
class AppSettingsService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit AppSettingsService(AppContext& context);

    static AppSettingsService& instance();

    // Restores the last account and flag from the preferences; keeps only the stored ids that
    // are leaves of the catalog at this moment. Writes nothing, notifies nobody.
    void init();
    // After a login: the user's scope file, else an older selection in the preferences (moved
    // into the scope file once). Ids are not checked against the catalog here. Does not notify.
    // A failing scope-file write propagates.
    void loadForUser(const QString& userName);
    // After loadForUser: drops ids that are no longer leaves of the catalog, from both stores.
    void revalidateScopeSelection();
    // Stores a new selection (its leaf ids only): the preferences first, the scope file second,
    // then the notification when `notify` is set. A failing scope-file write propagates (the
    // preferences and the state have changed already; nothing is notified).
    void saveExamScope(const QStringList& ids, bool notify = true);
    // Forgets the account and the selection (the user's scope file stays) and notifies.
    void clearLoginAccount();

    // A copy: later changes of the service do not show in it.
    QStringList selectedScopeIds() const { return _selection; }
    // The names of the selected ids that are leaves of the catalog, in selection order.
    QStringList selectedScopeTitles() const;
    QString loginAccount() const { return _loginAccount; }
    bool isExamScopeConfigured() const { return _configured; }

private:
    ExamScopeNode _catalogRoot() const;
    QStringList _leafIdsOf(const QStringList& ids) const;
    void _persistToPrefs();

    AppContext& _context;
    QString _loginAccount;
    bool _configured = false;
    QStringList _selection;
};

} // namespace veyra
