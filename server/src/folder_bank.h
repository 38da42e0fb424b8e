#pragma once

#include "bank_source.h"

#include <filesystem>

namespace veyra::server {

// The catalog and banks of a data folder: `catalog.json` ({"forensic_categories": [...]}) and
// `scopes/<id>.json` (one scope's by-scope payload, in any shape the client reads). The files
// are small and read on every request, so edits count at once.
class FolderBank final : public BankSource {
public:
    explicit FolderBank(std::filesystem::path folder);

    std::string catalogSuccessBody() const override;
    std::optional<std::string> scopeSuccessBody(const std::string& scopeId) const override;

private:
    std::filesystem::path _folder;
};

} // namespace veyra::server
