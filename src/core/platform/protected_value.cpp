/*
 * Turns a text into a sealed, printable string and back. The platform chosen at build time decides
 * how: Windows hands the bytes to the system's data protection, other systems use libsodium's
 * secretbox with a key obtained through the key file path. Both variants share the same frame:
 * UTF-8 bytes are sealed, then stored as a tag plus base64, and opening undoes these steps in
 * reverse. Opening reports a value it cannot read as an empty result.
 */
#include "platform/protected_value.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "platform/win/dpapi_protection.h"
#else
#include "platform/user_key_file.h"

#include <sodium.h>
#endif

namespace veyra {

namespace {

// Sealed bytes as stored: the tag, then base64.
QString storedForm(QLatin1StringView tag, const QByteArray& sealed) {
    return tag + QString::fromLatin1(sealed.toBase64());
}

// The tag names the scheme that sealed the value, so a "dpapi:v1:" value yields nothing where
// "sodium:v1:" is expected. Malformed base64 is refused as a whole instead of having its bad
// characters skipped.
std::optional<QByteArray> sealedBytesOf(const QString& stored, QLatin1StringView tag) {
    if (!stored.startsWith(tag)) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(stored.mid(tag.size()).toLatin1(),
                                                  QByteArray::Base64Encoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. hasError() is meaningful only after the conversion to QString above it has run
    // the decoder.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Clears a buffer that held a clear value before it is released.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        // Volatile writes cannot be dropped as dead stores just because the buffer is about to be
        // released. data() detaches, so the buffer must not be shared, or only a fresh copy would
        // be cleared.
        volatile char* data = bytes.data();
        for (qsizetype index = 0; index < bytes.size(); ++index) {
            data[index] = 0;
        }
    }
}

#ifdef Q_OS_WIN

constexpr QLatin1StringView tag("dpapi:v1:");

std::vector<unsigned char> bytesOf(const QByteArray& bytes) {
    return {bytes.begin(), bytes.end()};
}

#else

constexpr QLatin1StringView tag("sodium:v1:");

#endif

} // namespace

#ifdef Q_OS_WIN

QString protectValue(const QString& clear, const QString& keyFilePath) {
    Q_UNUSED(keyFilePath);
    QByteArray clearBytes = clear.toUtf8();
    std::vector<unsigned char> input = bytesOf(clearBytes);
    wipe(clearBytes);
    const auto sealed = win::dpapiProtect(input);
    std::fill(input.begin(), input.end(), 0);
    if (!sealed) {
        throw std::runtime_error("The system refused to protect a saved value");
    }
    return storedForm(tag, QByteArray(reinterpret_cast<const char*>(sealed->data()),
                                      static_cast<qsizetype>(sealed->size())));
}

// An empty result covers a wrong tag or bad base64, a refusal by the system, and opened bytes that
// are not valid UTF-8.
std::optional<QString> unprotectValue(const QString& stored, const QString& keyFilePath) {
    Q_UNUSED(keyFilePath);
    const auto sealed = sealedBytesOf(stored, tag);
    if (!sealed) {
        return std::nullopt;
    }
    auto opened = win::dpapiUnprotect(bytesOf(*sealed));
    if (!opened) {
        return std::nullopt;
    }
    QByteArray clearBytes(reinterpret_cast<const char*>(opened->data()),
                          static_cast<qsizetype>(opened->size()));
    std::fill(opened->begin(), opened->end(), 0);
    auto text = strictUtf8(clearBytes);
    wipe(clearBytes);
    return text;
}

#else

QString protectValue(const QString& clear, const QString& keyFilePath) {
    UserKey key = readOrCreateUserKey(keyFilePath);
    QByteArray clearBytes = clear.toUtf8();
    // One buffer holds the nonce, then the authentication code and the encrypted text. A 5-byte
    // text takes 24 + 16 + 5 = 45 bytes, which become 60 base64 characters after the tag.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clearBytes.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clearBytes.constData()),
                          static_cast<unsigned long long>(clearBytes.size()), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    wipe(clearBytes);
    return storedForm(tag, sealed);
}

std::optional<QString> unprotectValue(const QString& stored, const QString& keyFilePath) {
    const auto sealed = sealedBytesOf(stored, tag);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly 40 bytes is valid and opens to an empty text. Anything shorter would make the sizes
    // computed below negative, and the cast to unsigned would turn them into huge lengths.
    if (!sealed || sealed->size() < overhead) {
        return std::nullopt;
    }
    std::optional<UserKey> key = readUserKey(keyFilePath);
    if (!key) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->constData());
    QByteArray clearBytes(sealed->size() - overhead, Qt::Uninitialized);
    const int result = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(clearBytes.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(sealed->size() - crypto_secretbox_NONCEBYTES), nonce,
        key->data());
    // Cleared before the result is checked, so a failed opening drops the key too.
    sodium_memzero(key->data(), key->size());
    // Non-zero means the authentication code did not match: the bytes were altered or sealed with
    // another key.
    if (result != 0) {
        return std::nullopt;
    }
    auto text = strictUtf8(clearBytes);
    wipe(clearBytes);
    return text;
}

#endif

} // namespace veyra
