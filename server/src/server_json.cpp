/*
 * Reads and writes whole JSON files, keeping a missing file (no value) apart from one that exists
 * but cannot be opened or parsed (DataError).
 */
#include "server_json.h"

#include "data/json_document.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace veyra::server {

std::optional<Json> readJsonFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        throw DataError("cannot read " + path.string());
    }
    std::ostringstream text;
    text << stream.rdbuf();
    try {
        return veyra::parseJsonText<Json>(text.str());
    } catch (const Json::exception& error) {
        throw DataError(path.string() + " is not valid JSON: " + error.what());
    }
}

void writeJsonFile(const std::filesystem::path& path, const Json& value) {
    // The process id keeps two processes off the same temporary; staying in the target's directory
    // keeps the rename within one file system.
    const auto temporary = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << value.dump(2) << '\n';
        // Checked before the rename, so a failed write leaves the old file in place.
        if (!stream.flush()) {
            throw DataError("cannot write " + temporary);
        }
    }
    std::filesystem::rename(temporary, path);
}

} // namespace veyra::server
