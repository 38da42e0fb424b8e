/*
 * Keeps each user's selected exam scopes in a small INI file in the documents folder, named after
 * the user. save() builds the whole content and replaces the file; load() reads the bytes, decodes
 * them strictly and accepts them only if the name inside matches. The two directions treat failure
 * differently: saving throws a message for the user, loading reports no selection. Building and
 * parsing the content work on bytes alone, apart from the file access.
 */
#include "services/user_exam_scope_storage.h"

#include "data/ecma_text.h"
#include "services/app_context.h"
#include "utils/write_probe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace veyra {

namespace {

const QString sectionName = QStringLiteral("exam_scope");

bool isFileNameSafe(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-' || c == u'.';
}

// Each UTF-16 code unit on its own: a character outside the basic plane becomes two underscores.
QString sanitizedFileName(const QString& name) {
    // Left uninitialised because the loop writes every position. The length does not change: "a/b
    // c" becomes "a_b_c".
    QString result(name.size(), Qt::Uninitialized);
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        result[k] = isFileNameSafe(c) ? QChar(c) : QChar(u'_');
    }
    return result;
}

// Write failures may reach the login page or the scope page, so they read in the user's language;
// the path and the system's reason help whoever looks at it.
std::runtime_error writeError(const QString& what, const QString& path, const QString& reason) {
    QString text = QStringLiteral("考试范围设置保存失败：") + what;
    if (!path.isEmpty()) {
        text += u' ' + QDir::toNativeSeparators(path);
    }
    if (!reason.isEmpty()) {
        text += QStringLiteral("（") + reason + QStringLiteral("）");
    }
    return std::runtime_error(text.toStdString());
}

// Lines broken at LF, CR LF or CR.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == u'\n' || text[k] == u'\r') {
            lines.append(text.sliced(start, k - start));
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
            if (text[k] == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') {
                ++k;
            }
            start = k + 1;
        }
    }
    lines.append(text.sliced(start));
    return lines;
}

// The key-value pairs of every [exam_scope] section; a later duplicate replaces an earlier one.
QHash<QString, QString> examScopeValues(const QString& text) {
    QHash<QString, QString> values;
    bool inSection = false;
    for (const QString& rawLine : splitLines(text)) {
        const QString line = trimmedText(rawLine);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
            // Any other section header switches reading off until the next [exam_scope]. The name
            // is compared with its case.
            inSection = trimmedText(line.sliced(1, line.size() - 2)) == sectionName;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without an equals sign and lines with nothing before it. Only the first sign
        // divides, so "username=a=b" gives the value "a=b".
        if (equals <= 0) {
            continue;
        }
        values.insert(trimmedText(line.first(equals)), trimmedText(line.sliced(equals + 1)));
    }
    return values;
}

// Keeps the order of first appearance and drops blanks and repeats: "10, ,9,10" gives "10" and
// "9".
QStringList idsOfList(const QString& list) {
    QStringList ids;
    for (const QString& piece : list.split(u',')) {
        const QString id = trimmedText(piece);
        if (!id.isEmpty() && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() reports a failure only through error(), and may return the bytes read so far; a
    // partial file must not pass for a shorter list of scopes.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless, so that a sequence cut off at the end counts as invalid too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<UserExamScopeRecord> parseRecord(const QString& text, const QString& name) {
    const QHash<QString, QString> values = examScopeValues(text);
    // A missing username reads as an empty text and so matches no real user. Case is ignored, so a
    // user who types the name differently still finds the selection if the file is found.
    const QString storedName = trimmedText(values.value(QStringLiteral("username")));
    // Two users whose names sanitise alike share the file; the name inside tells them apart.
    if (storedName.toLower() != name.toLower()) {
        return std::nullopt;
    }
    const bool configured = values.value(QStringLiteral("configured")).toLower() == u"true";
    QStringList ids = idsOfList(values.value(QStringLiteral("scope_ids")));
    // Both are required: a file marked as configured but without ids counts as no selection, as
    // does a list whose mark is not "true".
    if (!configured || ids.isEmpty()) {
        return std::nullopt;
    }
    return UserExamScopeRecord{true, std::move(ids)};
}

} // namespace

// Repeats are dropped and the ids sorted, so the same selection gives the same list whatever order
// it was made in: "9", "10", "9" is written as scope_ids=10,9. An empty selection is written with
// configured=false, which the reader takes as nothing stored; saving an empty list therefore
// clears the earlier choice. updated_at is not used when reading.
QByteArray UserExamScopeStorage::fileContent(const QStringList& scopeIds, const QString& userName,
                                             std::chrono::system_clock::time_point moment) {
    QStringList ids = scopeIds;
    ids.removeDuplicates();
    // Plain code-unit order, so "10" sorts before "9".
    std::sort(ids.begin(), ids.end());
    const QString text = QStringLiteral("; VeyraAPP 用户考试范围\n") + u'[' + sectionName +
                         QStringLiteral("]\n") + QStringLiteral("username=") + userName + u'\n' +
                         QStringLiteral("configured=") +
                         (ids.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")) +
                         u'\n' + QStringLiteral("scope_ids=") + ids.join(u',') + u'\n' +
                         QStringLiteral("updated_at=") + updatedAtText(moment) + u'\n';
    return text.toUtf8();
}

// The name is trimmed here as well, since load() is not the only way in and parseRecord() expects
// it trimmed.
std::optional<UserExamScopeRecord> UserExamScopeStorage::readRecord(const QByteArray& fileBytes,
                                                                    const QString& userName) {
    const std::optional<QString> text = decodeUtf8(fileBytes);
    if (!text) {
        return std::nullopt;
    }
    return parseRecord(*text, trimmedText(userName));
}

// Gives the path and creates its folder on the way, for load() as well as save(). For the name "a
// b" the result ends in user_settings/a_b.ini. It throws when the name is blank, the documents
// folder is unknown or the folder cannot be made.
QString UserExamScopeStorage::_iniFile(const QString& userName) {
    const QString name = sanitizedFileName(trimmedText(userName));
    if (name.isEmpty()) {
        throw std::invalid_argument("username is empty");
    }
    const QString documents = AppContext::current().documentsDir();
    if (documents.isEmpty()) {
        throw writeError(QStringLiteral("找不到文档文件夹"), QString(), QString());
    }
    const QString directory = documents + QStringLiteral("/user_settings");
    if (!QDir().mkpath(directory)) {
        throw writeError(QStringLiteral("无法创建文件夹"), directory, QString());
    }
    return directory + u'/' + name + QStringLiteral(".ini");
}

std::optional<UserExamScopeRecord> UserExamScopeStorage::load(const QString& userName) {
    const QString name = trimmedText(userName);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // A missing, foreign or unreadable file only means there is no stored selection.
    try {
        // _iniFile() throws when there is no usable folder, which is why it is called inside the
        // try block.
        const std::optional<QByteArray> bytes = readFile(_iniFile(name));
        if (!bytes) {
            return std::nullopt;
        }
        return readRecord(*bytes, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A blank name returns without writing or throwing, so the caller gets no sign that nothing was
// stored.
void UserExamScopeStorage::save(const QStringList& scopeIds, const QString& userName) {
    const QString name = trimmedText(userName);
    if (name.isEmpty()) {
        return;
    }
    const QString path = _iniFile(name);
    const QByteArray content = fileContent(scopeIds, name, std::chrono::system_clock::now());
    // Named so that it lives until the function returns, past the commit; an unnamed temporary
    // would end on this line.
    const WriteProbe probe(ProbedWrite::scopeFileSave);
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure at any step before that leaves the earlier selection intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw writeError(QStringLiteral("无法写入文件"), path, file.errorString());
    }
    // A short write counts as a failure too. commit() is then not reached, and the temporary file
    // is discarded when the object goes.
    if (file.write(content) != content.size() || !file.commit()) {
        throw writeError(QStringLiteral("无法写入文件"), path, file.errorString());
    }
}

// Local time without an offset, with three decimals, or six when there are microseconds left over.
// A moment 1.234567 s after the epoch splits into 1234 ms and 567 µs and ends in ".234567";
// exactly 1.234 s ends in ".234".
QString UserExamScopeStorage::updatedAtText(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const microseconds micros = floor<microseconds>(moment.time_since_epoch());
    // Rounds down and not towards zero, so the remainder is from 0 to 999 before the epoch too:
    // one microsecond before it gives -1 ms and 999 µs.
    const milliseconds millis = floor<milliseconds>(micros);
    const auto subMillis = (micros - duration_cast<microseconds>(millis)).count();
    QString text = QDateTime::fromMSecsSinceEpoch(millis.count(), Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (subMillis != 0) {
        // Padded because these digits continue the fraction: 7 µs must add "007", or it would read
        // as 700.
        text += QString::number(subMillis).rightJustified(3, u'0');
    }
    return text;
}

} // namespace veyra
