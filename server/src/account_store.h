#pragma once

#include "server_json.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace veyra::server {

// The accounts the server accepts. `accounts.json` holds {"accounts": {"<name>": "<hash>"}}
// with libsodium password hashes (crypto_pwhash_str, interactive limits); a clear password is
// never stored. The file is read on every check, so accounts added while the server runs count
// at once.
class AccountStore {
public:
    // `file` may be absent (no folder accounts); `builtIn` are extra accounts held in memory,
    // name to hash, which win over the file's entry of the same name.
    AccountStore(std::optional<std::filesystem::path> file,
                 std::map<std::string, std::string> builtIn);

    // True when the password matches the account's hash. Throws DataError for an unusable file.
    bool verify(const std::string& name, const std::string& password);

    // The hash of a password, as stored in the file.
    static std::string hashPassword(const std::string& password);

    // Stores (or replaces) an account's hash in `file`, creating the file and its folder.
    static void addAccount(const std::filesystem::path& file, const std::string& name,
                           const std::string& password);

private:
    std::optional<std::string> _storedHash(const std::string& name) const;
    std::string _cacheKey(const std::string& name, const std::string& hash,
                          const std::string& password) const;

    std::optional<std::filesystem::path> _file;
    std::map<std::string, std::string> _builtIn;
    // Hashing is slow and memory-hungry by design: verifications run one at a time, and their
    // outcomes are remembered per (account, stored hash, keyed digest of the password).
    std::mutex _verifyMutex;
    std::mutex _cacheMutex;
    std::unordered_map<std::string, bool> _verified;
    std::string _digestKey;
};

} // namespace veyra::server
