/*
 * Keeps the logged-in account, its selected scope ids and the configured flag in memory, and
 * writes them to two places: the preferences, which hold one current state, and a scope file per
 * user. A login calls loadForUser and then revalidateScopeSelection; the new catalog must be in
 * place by then, since leaf checks run against whatever tree is held at that moment. Later changes
 * go through saveExamScope, which filters, stores and notifies in that order.
 */
#include "services/app_settings_service.h"

#include "data/ecma_text.h"
#include "services/app_context.h"
#include "services/exam_scope_catalog.h"
#include "services/user_exam_scope_storage.h"

namespace veyra {

namespace {

const QString loginAccountKey = QStringLiteral("login_account");
const QString configuredKey = QStringLiteral("exam_scope_configured");
const QString selectedIdsKey = QStringLiteral("exam_scope_selected_ids");

// Trimmed, without empty pieces and without repeats, in list order.
QStringList cleanedIds(const QStringList& ids) {
    QStringList result;
    for (const QString& raw : ids) {
        const QString id = trimmedText(raw);
        // The repeat test runs on the trimmed text: " 12", "", "12", "7" become "12", "7".
        if (!id.isEmpty() && !result.contains(id)) {
            result.append(id);
        }
    }
    return result;
}

} // namespace

AppSettingsService::AppSettingsService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {}

AppSettingsService& AppSettingsService::instance() {
    return AppContext::current().service<AppSettingsService>();
}

void AppSettingsService::init() {
    const PreferencesStore& prefs = _context.preferences();
    _loginAccount = prefs.getString(loginAccountKey).value_or(QString());
    _configured = prefs.getBool(configuredKey).value_or(false);
    // At start-up no catalog is held yet, so this normally leaves the selection empty; the
    // login that follows loads it again.
    _selection = _leafIdsOf(prefs.getStringList(selectedIdsKey).value_or(QStringList()));
}

void AppSettingsService::loadForUser(const QString& userName) {
    const QString name = trimmedText(userName);
    _loginAccount = name;
    if (const std::optional<UserExamScopeRecord> record = UserExamScopeStorage::load(name)) {
        // A record that exists is final even when its list is empty: the flag turns false and the
        // preferences are not consulted.
        _selection = record->scopeIds;
        _configured = !_selection.isEmpty();
    } else {
        // A selection saved before scope files existed is moved into the user's file once.
        const PreferencesStore& prefs = _context.preferences();
        // Read before _persistToPrefs below overwrites these keys with the new account's state.
        const QString storedAccount = prefs.getString(loginAccountKey).value_or(QString());
        const bool storedConfigured = prefs.getBool(configuredKey).value_or(false);
        const QStringList storedIds =
            cleanedIds(prefs.getStringList(selectedIdsKey).value_or(QStringList()));
        // The account must match, or a user logging in after someone else would inherit that
        // person's selection: stored "a" and name "b" end in the else branch, empty and not
        // configured.
        if (storedAccount == name && storedConfigured && !storedIds.isEmpty()) {
            _selection = storedIds;
            _configured = true;
            // If this throws, _persistToPrefs is not reached, so the preferences still hold the
            // old selection.
            UserExamScopeStorage::save(_selection, name);
        } else {
            _selection.clear();
            _configured = false;
        }
    }
    _persistToPrefs();
}

void AppSettingsService::revalidateScopeSelection() {
    if (_loginAccount.isEmpty()) {
        return;
    }
    QStringList valid;
    const ExamScopeNode root = _catalogRoot();
    for (const QString& id : _selection) {
        if (isLeafScopeId(root, id)) {
            valid.append(id);
        }
    }
    // Selection a, b, c with b gone gives valid a, c: 2 < 3, so the shorter list is saved with a
    // notification. The second test catches a flag that is still true while the selection is
    // already empty, where the sizes are equal at 0.
    if (valid.size() < _selection.size() || (_configured && valid.isEmpty())) {
        // With nothing valid left the login's own notification follows, so none is sent here.
        saveExamScope(valid, !valid.isEmpty());
    } else if (!valid.isEmpty()) {
        // Nothing was dropped: only the user's file is rewritten, and no listener hears of it.
        UserExamScopeStorage::save(valid, _loginAccount);
    }
}

void AppSettingsService::saveExamScope(const QStringList& ids, bool notify) {
    _selection = _leafIdsOf(ids);
    _configured = !_selection.isEmpty();
    _persistToPrefs();
    // An empty selection reaches the preferences only; the user's file is neither emptied nor
    // removed here.
    if (!_loginAccount.isEmpty() && _configured) {
        UserExamScopeStorage::save(_selection, _loginAccount);
    }
    if (notify) {
        notifyListenersNextFrame();
    }
}

void AppSettingsService::clearLoginAccount() {
    _loginAccount.clear();
    _selection.clear();
    _configured = false;
    PreferencesStore& prefs = _context.preferences();
    prefs.remove(loginAccountKey);
    prefs.remove(configuredKey);
    prefs.remove(selectedIdsKey);
    notifyListenersNextFrame();
}

QStringList AppSettingsService::selectedScopeTitles() const {
    QStringList titles;
    const ExamScopeNode root = _catalogRoot();
    for (const QString& id : _selection) {
        if (!isLeafScopeId(root, id)) {
            continue;
        }
        if (std::optional<QString> title = findExamScopeTitle(root, id)) {
            titles.append(std::move(*title));
        }
    }
    return titles;
}

ExamScopeNode AppSettingsService::_catalogRoot() const {
    return _context.service<ExamScopeCatalog>().rootOrPlaceholder();
}

QStringList AppSettingsService::_leafIdsOf(const QStringList& ids) const {
    QStringList leaves;
    // Fetched once before the loop, because _catalogRoot returns the tree by value.
    const ExamScopeNode root = _catalogRoot();
    for (const QString& id : ids) {
        if (!leaves.contains(id) && isLeafScopeId(root, id)) {
            leaves.append(id);
        }
    }
    return leaves;
}

void AppSettingsService::_persistToPrefs() {
    PreferencesStore& prefs = _context.preferences();
    prefs.setString(loginAccountKey, _loginAccount);
    prefs.setStringList(selectedIdsKey, _selection);
    prefs.setBool(configuredKey, _configured);
}

} // namespace veyra
