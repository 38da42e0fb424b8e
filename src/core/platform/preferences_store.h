#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace veyra {

// The per-user key-value store of texts, booleans and text lists. Reads are served from memory;
// every write goes straight to the file, which is replaced atomically.
class PreferencesStore {
public:
    explicit PreferencesStore(const QString& filePath);

    QString filePath() const { return _settings.fileName(); }

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);

private:
    void write(const QString& key, const QVariant& value);

    QSettings _settings;
};

} // namespace veyra
