/*
 * Builds success answers from the JSON files of a folder, reading them again on each call and
 * keeping nothing but the path. A missing catalog is an error, while a missing scope file means an
 * unknown scope; content other than an object throws in both cases.
 */
#include "folder_bank.h"

#include <algorithm>

namespace veyra::server {

namespace {

// Takes an optional minus and 1 to 20 digits: "-12" passes, while "", "-" and "1/2" do not.
// Without dots or slashes the id cannot lead out of the scopes folder.
bool isCanonicalId(const std::string& id) {
    const auto digits = id.starts_with('-') ? id.substr(1) : id;
    return !digits.empty() && digits.size() <= 20 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

FolderBank::FolderBank(std::filesystem::path folder) : _folder(std::move(folder)) {}

std::string FolderBank::catalogSuccessBody() const {
    const auto path = _folder / "catalog.json";
    const auto content = readJsonFile(path);
    if (!content) {
        throw DataError(path.string() + " is missing");
    }
    if (!content->is_object()) {
        throw DataError(path.string() + " must hold an object");
    }
    return successBody("valid", *content);
}

std::optional<std::string> FolderBank::scopeSuccessBody(const std::string& scopeId) const {
    // Ids reach this point only as the decimal form of an integer; checked again here because
    // the id names a file.
    if (!isCanonicalId(scopeId)) {
        return std::nullopt;
    }
    const auto path = _folder / "scopes" / (scopeId + ".json");
    const auto content = readJsonFile(path);
    if (!content) {
        return std::nullopt;
    }
    if (!content->is_object()) {
        throw DataError(path.string() + " must hold an object");
    }
    return successBody("authorized", *content);
}

} // namespace veyra::server
