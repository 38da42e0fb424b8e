#pragma once

#include <QString>
#include <stdexcept>

namespace veyra {

// The catalog payload holds something other than an array where a list of categories, subfields
// or practice scopes belongs. The whole catalog is refused: a partly read tree would hide scopes
// without saying so.
class CatalogFormatError : public std::runtime_error {
public:
    // `path` names the offending member, e.g. "forensic_categories[0].subfields".
    explicit CatalogFormatError(const QString& path);

    // Where in the payload the wrong value stands.
    QString path() const { return _path; }
    // The ready-to-show message.
    QString message() const;

private:
    QString _path;
};

} // namespace veyra
