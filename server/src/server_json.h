#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace veyra::server {

using Json = nlohmann::ordered_json;

// A data file that exists but cannot be used (unreadable, not JSON, wrong shape).
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parsed content of a JSON file, or nothing when the file does not exist.
std::optional<Json> readJsonFile(const std::filesystem::path& path);

// Replaces the file at once (write beside it, then rename), so that a reader never sees half.
void writeJsonFile(const std::filesystem::path& path, const Json& value);

} // namespace veyra::server
