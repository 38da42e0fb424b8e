/*
 * Checks a name and password against libsodium hashes and adds accounts to the file that holds
 * them. A check first finds the stored hash, among the built-in accounts and then in the file, and
 * combines it with the name and a keyed digest of the password into a cache key. Only when that
 * key is unknown does the slow hash run, and its outcome, match or not, is remembered. The cache
 * and the hashing have separate locks, so a remembered answer does not wait for a hash in
 * progress.
 */
#include "account_store.h"

#include <array>
#include <sodium.h>

namespace veyra::server {

namespace {

constexpr std::size_t verifiedCacheLimit = 10000;

std::map<std::string, std::string> readAccounts(const std::filesystem::path& file) {
    const auto content = readJsonFile(file);
    std::map<std::string, std::string> accounts;
    // No content means no accounts, which lets addAccount start a new file.
    if (!content) {
        return accounts;
    }
    const auto member = content->find("accounts");
    // find on a JSON value that is not an object returns its end, so a file holding an array or a
    // number also ends up here.
    if (!content->is_object() || member == content->end() || !member->is_object()) {
        throw DataError(file.string() + " must hold {\"accounts\": {name: hash}}");
    }
    for (const auto& [name, hash] : member->items()) {
        // One bad entry makes the whole file unusable, for the other accounts too.
        if (!hash.is_string()) {
            throw DataError(file.string() + ": the hash of '" + name + "' is not a text");
        }
        accounts.emplace(name, hash.get<std::string>());
    }
    return accounts;
}

} // namespace

AccountStore::AccountStore(std::optional<std::filesystem::path> file,
                           std::map<std::string, std::string> builtIn)
    : _file(std::move(file)), _builtIn(std::move(builtIn)) {
    std::array<unsigned char, crypto_generichash_KEYBYTES> key{};
    // The key is drawn anew for each store and kept only in memory, so its digests mean nothing to
    // another store.
    randombytes_buf(key.data(), key.size());
    _digestKey.assign(key.begin(), key.end());
}

std::optional<std::string> AccountStore::_storedHash(const std::string& name) const {
    if (const auto found = _builtIn.find(name); found != _builtIn.end()) {
        return found->second;
    }
    if (!_file) {
        return std::nullopt;
    }
    // Reads the file anew each time, so a replaced hash is found at the next check.
    const auto accounts = readAccounts(*_file);
    if (const auto found = accounts.find(name); found != accounts.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::string AccountStore::_cacheKey(const std::string& name, const std::string& hash,
                                    const std::string& password) const {
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       reinterpret_cast<const unsigned char*>(_digestKey.data()),
                       _digestKey.size());
    std::string key = name;
    // The zero byte keeps the parts apart: without it, name "a" with hash "bc" and name "ab" with
    // hash "c" would run together as "abc".
    key.push_back('\0');
    // With the hash in the key, a changed password makes the account's old outcomes unreachable,
    // and nothing has to be removed.
    key += hash;
    key.push_back('\0');
    key.append(digest.begin(), digest.end());
    return key;
}

bool AccountStore::verify(const std::string& name, const std::string& password) {
    const auto hash = _storedHash(name);
    if (!hash) {
        return false;
    }
    const auto key = _cacheKey(name, *hash, password);
    {
        std::lock_guard lock(_cacheMutex);
        if (const auto found = _verified.find(key); found != _verified.end()) {
            return found->second;
        }
    }
    bool matches = false;
    {
        // Two threads may both miss the same key and hash in turn; the second emplace then changes
        // nothing.
        std::lock_guard lock(_verifyMutex);
        matches = crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
    }
    std::lock_guard lock(_cacheMutex);
    // Emptied whole at the limit, so the cache never holds more than 10000 outcomes. The cost is
    // one slow check for each pair seen again.
    if (_verified.size() >= verifiedCacheLimit) {
        _verified.clear();
    }
    _verified.emplace(key, matches);
    return matches;
}

std::string AccountStore::hashPassword(const std::string& password) {
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw DataError("out of memory while hashing the password");
    }
    return hash.data();
}

void AccountStore::addAccount(const std::filesystem::path& file, const std::string& name,
                              const std::string& password) {
    Json content = {{"accounts", Json::object()}};
    // Read before anything is written: an unusable file throws here and stays as it was.
    for (const auto& [existing, hash] : readAccounts(file)) {
        content["accounts"][existing] = hash;
    }
    content["accounts"][name] = hashPassword(password);
    // A bare file name has no parent folder to create.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    writeJsonFile(file, content);
}

} // namespace veyra::server
