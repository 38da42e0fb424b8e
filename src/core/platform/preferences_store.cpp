#include "platform/preferences_store.h"

namespace veyra {

namespace {

// Values are tagged with their kind so that a text that happens to read "true" or holds commas
// comes back exactly as written, and an empty list comes back as an empty list.
const QString textTag = QStringLiteral("t:");
const QString boolTag = QStringLiteral("b:");
const QString listTag = QStringLiteral("l:");

} // namespace

PreferencesStore::PreferencesStore(const QString& filePath)
    : _settings(filePath, QSettings::IniFormat) {}

bool PreferencesStore::contains(const QString& key) const {
    return _settings.contains(key);
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
    const QStringList stored = _settings.value(key).toStringList();
    if (stored.size() != 2 || stored[0] != textTag) {
        return std::nullopt;
    }
    return stored[1];
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
    const QStringList stored = _settings.value(key).toStringList();
    if (stored.size() != 2 || stored[0] != boolTag) {
        return std::nullopt;
    }
    return stored[1] == u"true";
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
    QStringList stored = _settings.value(key).toStringList();
    if (stored.isEmpty() || stored[0] != listTag) {
        return std::nullopt;
    }
    stored.removeFirst();
    return stored;
}

void PreferencesStore::setString(const QString& key, const QString& value) {
    write(key, QStringList{textTag, value});
}

void PreferencesStore::setBool(const QString& key, bool value) {
    write(key, QStringList{boolTag, value ? QStringLiteral("true") : QStringLiteral("false")});
}

void PreferencesStore::setStringList(const QString& key, const QStringList& value) {
    write(key, QStringList{listTag} + value);
}

void PreferencesStore::remove(const QString& key) {
    _settings.remove(key);
    _settings.sync();
}

void PreferencesStore::write(const QString& key, const QVariant& value) {
    _settings.setValue(key, value);
    _settings.sync();
}

} // namespace veyra
