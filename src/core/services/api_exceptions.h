#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace veyra {

// The failures of the two server operations. Each carries the ready-to-show Chinese message and,
// where the operation has one, a reason code kept for diagnosis only. They hold text and nothing
// of the request or response. what() is the message in UTF-8.

// The server refused the catalog request (or the login input was empty).
class CatalogApiException : public std::exception {
public:
    explicit CatalogApiException(QString message, std::optional<QString> reason = std::nullopt);

    QString message() const { return _message; }
    std::optional<QString> reason() const { return _reason; }
    // What the login page shows: "message (reason)" when there is a non-empty reason.
    QString text() const;
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::optional<QString> _reason;
    std::string _what;
};

// Every other failure of the catalog request: transport, format, deadline, anything else.
class NetworkCatalogException : public std::exception {
public:
    explicit NetworkCatalogException(QString message);

    QString message() const { return _message; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::string _what;
};

// Any failure of the by-scope request, refusals included.
class ByScopeApiException : public std::exception {
public:
    explicit ByScopeApiException(QString message, std::optional<QString> reason = std::nullopt);

    QString message() const { return _message; }
    std::optional<QString> reason() const { return _reason; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::optional<QString> _reason;
    std::string _what;
};

} // namespace veyra
