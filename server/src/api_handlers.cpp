/*
 * Answers the two question bank endpoints over httplib. A request first passes _beforeRouting,
 * which turns away wrong methods and counts POSTs. The endpoint's handler then parses the body,
 * looks for a configured fault, checks the account and sends the bank's prepared text. Refusals
 * are built by refuse, so they share one shape: a false success flag, a message and a reason.
 * DataError is caught in the handlers and becomes a 500, and _onError gives a JSON body to errors
 * that httplib raises itself.
 */
#include "api_handlers.h"

#include "data/json_document.h"
#include "fault_modes.h"

#include <iostream>
#include <string_view>

namespace veyra::server {

namespace {

constexpr const char* jsonType = "application/json; charset=utf-8";

// A refusal: what went wrong for the user, and a code for diagnosis.
struct Refusal {
    int status;
    const char* message;
    const char* reason;
};

constexpr Refusal malformedRequest{400, "请求格式错误", "bad_request"};
// A 200, as for an unknown scope: the request was understood, so a client has to read the success
// flag and not the status alone.
constexpr Refusal badCredentials{200, "账号或密码错误", "invalid_credentials"};
constexpr Refusal invalidScopeId{400, "执业范围 ID 无效", "invalid_scope_id"};
constexpr Refusal unknownScope{200, "未找到该执业范围的题库", "scope_not_found"};
constexpr Refusal dataFault{500, "服务器数据异常，请稍后重试", "server_data_error"};
constexpr Refusal tooLarge{413, "请求内容过大", "payload_too_large"};
constexpr Refusal noSuchPath{404, "接口不存在", "not_found"};
constexpr Refusal wrongMethod{405, "请求方法不支持", "method_not_allowed"};
// Used for any status without a refusal of its own; _onError puts the real status back.
constexpr Refusal otherError{400, "请求无法处理", "bad_request"};

// The request members both endpoints share; anything else in the body is ignored.
struct ApiRequest {
    // Kept whole because _byScope reads the scope's ID and name from it later.
    Json body;
    std::string username;
    std::string password;
};

std::optional<ApiRequest> parseApiRequest(const std::string& text) {
    // Without exceptions a broken text comes back as a discarded value, so it takes the same way
    // out as a wrong type.
    auto body = veyra::parseJsonText<Json>(text, /*allowExceptions=*/false);
    if (body.is_discarded() || !body.is_object()) {
        return std::nullopt;
    }
    const auto username = body.find("username");
    const auto password = body.find("password");
    if (username == body.end() || !username->is_string() || password == body.end() ||
        !password->is_string()) {
        return std::nullopt;
    }
    // Both texts are copied out before the body is moved, since the iterators point into it.
    std::string name = username->get<std::string>();
    std::string secret = password->get<std::string>();
    // Moved, never copied: copying follows the nesting on the stack, and a body of a megabyte
    // may nest half a million levels deep.
    return ApiRequest{std::move(body), std::move(name), std::move(secret)};
}

// The canonical decimal text of an integer `practice_scope_id`; nothing for anything else, so
// that no other text ever reaches a file name.
std::optional<std::string> canonicalScopeId(const Json& body) {
    const auto id = body.find("practice_scope_id");
    if (id == body.end()) {
        return std::nullopt;
    }
    // Unsigned comes first because is_number_integer is true for unsigned values too, and one
    // above the signed range would change in an int64. 18446744073709551615 keeps its digits this
    // way, -5 becomes "-5" below, and 16.0 or "16" gives nothing.
    if (id->is_number_unsigned()) {
        return std::to_string(id->get<std::uint64_t>());
    }
    if (id->is_number_integer()) {
        return std::to_string(id->get<std::int64_t>());
    }
    return std::nullopt;
}

// The success member of the endpoint at `path`; nullptr for any other path.
const char* flagFor(std::string_view path) {
    // The string_view makes this a comparison of characters; two plain pointers would compare
    // addresses.
    if (path == ApiHandlers::catalogPath) {
        return "valid";
    }
    return path == ApiHandlers::byScopePath ? "authorized" : nullptr;
}

// Outside the two endpoints a refusal carries both success members, set to false.
void refuse(httplib::Response& response, const char* flag, const Refusal& refusal) {
    // Overwrites any status set before, which is why _onError saves it first.
    response.status = refusal.status;
    Json body = Json::object();
    if (flag != nullptr) {
        body[flag] = false;
    } else {
        body["valid"] = false;
        body["authorized"] = false;
    }
    body["message"] = refusal.message;
    body["reason"] = refusal.reason;
    response.set_content(body.dump(), jsonType);
}

// A fault stands in for the answer even when the data behind that answer is unusable.
template <typename Build> std::string bodyForFault(Build build, const char* fallback) {
    try {
        // An empty result, such as a scope the bank does not know, gives the fallback just as an
        // error does.
        return build().value_or(fallback);
    } catch (const DataError&) {
        return fallback;
    }
}

void reportDataError(const DataError& error) {
    // The details go to the server's error stream only; the client gets the general text of
    // dataFault.
    std::cerr << "data error: " << error.what() << '\n';
}

} // namespace

ApiHandlers::ApiHandlers(const BankSource& bank, AccountStore& accounts,
                         std::optional<std::filesystem::path> faultDir, bool testMode)
    : _bank(bank), _accounts(accounts), _faultDir(std::move(faultDir)), _testMode(testMode) {}

void ApiHandlers::install(httplib::Server& server) {
    // The handlers registered here capture this, so the object must stay in place for as long as
    // the server can take requests.
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return _beforeRouting(request, response);
        });
    server.Post(catalogPath, [this](const httplib::Request& request, httplib::Response& response) {
        _catalog(request, response);
    });
    server.Post(byScopePath, [this](const httplib::Request& request, httplib::Response& response) {
        _byScope(request, response);
    });
    // Outside test mode the path is not registered, so asking for it ends as a 404.
    if (_testMode) {
        server.Get("/__stats", [this](const httplib::Request& request,
                                      httplib::Response& response) { _stats(request, response); });
    }
    // The wrapper type picks the overload whose handler reports whether it dealt with the error;
    // _onError depends on that to leave finished answers alone.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response) {
            return _onError(request, response);
        }));
}

httplib::Server::HandlerResponse ApiHandlers::_beforeRouting(const httplib::Request& request,
                                                             httplib::Response& response) {
    const bool catalog = request.path == catalogPath;
    const bool byScope = request.path == byScopePath;
    if (!catalog && !byScope) {
        // Unhandled lets httplib go on to its own routing, which finds the statistics path or ends
        // in a 404.
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (request.method != "POST") {
        // A 405 has to name the methods that are allowed.
        response.set_header("Allow", "POST");
        refuse(response, flagFor(request.path), wrongMethod);
        return httplib::Server::HandlerResponse::Handled;
    }
    // Counted here, before the body is read, so that every POST shows up: faulty, malformed and
    // oversized ones included.
    ++(catalog ? _catalogRequests : _byScopeRequests);
    return httplib::Server::HandlerResponse::Unhandled;
}

void ApiHandlers::_catalog(const httplib::Request& request, httplib::Response& response) {
    const char* flag = "valid";
    const auto api = parseApiRequest(request.body);
    if (!api) {
        refuse(response, flag, malformedRequest);
        return;
    }
    try {
        // Faults come before the password check, so a faulty name works with any password and
        // needs no stored account.
        if (_faultDir) {
            if (const auto fault = findFault(*_faultDir, &api->username, std::nullopt)) {
                // The full success text is built first because a fault may need a real answer to
                // spoil, such as a body to cut off midway.
                const auto body =
                    bodyForFault([this] { return std::optional(_bank.catalogSuccessBody()); },
                                 R"({"valid":true,"forensic_categories":[]})");
                applyFault(*fault, flag, body, response);
                return;
            }
        }
        if (!_accounts.verify(api->username, api->password)) {
            refuse(response, flag, badCredentials);
            return;
        }
        // The text is complete before set_content runs, so a DataError from the bank leaves the
        // response untouched for the refusal below.
        response.set_content(_bank.catalogSuccessBody(), jsonType);
    } catch (const DataError& error) {
        reportDataError(error);
        refuse(response, flag, dataFault);
    }
}

void ApiHandlers::_byScope(const httplib::Request& request, httplib::Response& response) {
    const char* flag = "authorized";
    const auto api = parseApiRequest(request.body);
    if (!api) {
        refuse(response, flag, malformedRequest);
        return;
    }
    const auto name = api->body.find("practice_scope_name");
    // The name may be left out, but if present it must be a text; null counts as malformed. Its
    // value is not used here.
    if (name != api->body.end() && !name->is_string()) {
        refuse(response, flag, malformedRequest);
        return;
    }
    // Worked out early because faults can be tied to a scope, but a bad ID is not refused until
    // the password has passed. A wrong password with a bad ID is therefore answered as bad
    // credentials.
    const auto scopeId = canonicalScopeId(api->body);
    try {
        if (_faultDir) {
            if (const auto fault = findFault(*_faultDir, &api->username, scopeId)) {
                // Without a valid ID there is no scope to ask for, so the fallback body is used.
                const auto body = bodyForFault(
                    [&] { return scopeId ? _bank.scopeSuccessBody(*scopeId) : std::nullopt; },
                    R"({"authorized":true})");
                applyFault(*fault, flag, body, response);
                return;
            }
        }
        if (!_accounts.verify(api->username, api->password)) {
            refuse(response, flag, badCredentials);
            return;
        }
        if (!scopeId) {
            refuse(response, flag, invalidScopeId);
            return;
        }
        const auto body = _bank.scopeSuccessBody(*scopeId);
        // Nothing returned means the bank has no such scope, an ordinary refusal; unusable data
        // throws instead and becomes a 500.
        if (!body) {
            refuse(response, flag, unknownScope);
            return;
        }
        response.set_content(*body, jsonType);
    } catch (const DataError& error) {
        reportDataError(error);
        refuse(response, flag, dataFault);
    }
}

void ApiHandlers::_stats(const httplib::Request&, httplib::Response& response) const {
    // The counters are loaded one after the other, so with requests under way the two numbers need
    // not belong to the same moment.
    const Json body = {{"catalog", _catalogRequests.load()}, {"by_scope", _byScopeRequests.load()}};
    response.set_content(body.dump(), jsonType);
}

httplib::Server::HandlerResponse ApiHandlers::_onError(const httplib::Request& request,
                                                       httplib::Response& response) const {
    // httplib calls this for every status from 400 up, including refusals the handlers have
    // already written. Their body is there, so they stay as they are.
    if (!response.body.empty()) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    const Refusal& refusal = response.status == 404   ? noSuchPath
                             : response.status == 413 ? tooLarge
                             : response.status == 405 ? wrongMethod
                                                      : otherError;
    // refuse sets the status of the refusal it is given. A 500 without a body takes the text of
    // otherError, whose own status is 400, so the 500 is saved here and restored afterwards.
    const int status = response.status;
    // The path decides the flag: an oversized body for the catalog gets "valid" alone, an unknown
    // path gets both flags.
    refuse(response, flagFor(request.path), refusal);
    response.status = status;
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace veyra::server
