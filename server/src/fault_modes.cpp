/*
 * Finds the fault configured for a request and produces the spoiled answer. findFault reads
 * faults.json and goes through faultIn to faultFromJson, which checks the entry. applyFault then
 * acts on the thread's current Connection or fills in the httplib response. For the trickled and
 * the cut body it only installs a content provider; httplib calls that later, while sending, so
 * the provider shares ownership of the body instead of referring to the caller's string.
 */
#include "fault_modes.h"

#include "connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string_view>

namespace veyra::server {

namespace {

using std::chrono::milliseconds;

// The longest a stalled connection is held; after that applyFault cuts it, which frees the worker
// thread.
constexpr milliseconds stallBound = std::chrono::seconds(120);
constexpr milliseconds trickleDuration = std::chrono::seconds(120);
// For bodies of at least 240 bytes the interval is 120 s / 240, half a second.
constexpr std::size_t tricklePieces = 240;
constexpr const char* jsonType = "application/json; charset=utf-8";

// The names faults.json may use. A new mode needs an entry here, with the array size raised, and a
// case in applyFault.
constexpr std::array<std::pair<std::string_view, FaultMode>, 9> modeNames{{
    {"stall", FaultMode::stall},
    {"trickle", FaultMode::trickle},
    {"close-before-response", FaultMode::closeBeforeResponse},
    {"close-mid-body", FaultMode::closeMidBody},
    {"html", FaultMode::html},
    {"array", FaultMode::array},
    {"invalid-utf8", FaultMode::invalidUtf8},
    {"status-500-valid", FaultMode::status500Valid},
    {"refuse", FaultMode::refuse},
}};

constexpr const char* htmlPage =
    "<!DOCTYPE html>\r\n<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n"
    "<body>\r\n<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n"
    "</body>\r\n</html>\r\n";

// `where` is only for error texts, such as "scopes.12". Message and reason are kept as raw JSON of
// any type, so an explicit null counts as present and differs from a missing member.
Fault faultFromJson(const Json& value, const std::string& where) {
    if (!value.is_object()) {
        throw DataError("faults.json: " + where + " is not an object");
    }
    const auto mode = value.find("mode");
    if (mode == value.end() || !mode->is_string()) {
        throw DataError("faults.json: " + where + " has no mode");
    }
    const auto name = mode->get<std::string>();
    const auto known = std::find_if(modeNames.begin(), modeNames.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (known == modeNames.end()) {
        throw DataError("faults.json: " + where + " has the unknown mode '" + name + "'");
    }
    Fault fault{known->second, std::nullopt, std::nullopt};
    if (const auto message = value.find("message"); message != value.end()) {
        fault.message = *message;
    }
    if (const auto reason = value.find("reason"); reason != value.end()) {
        fault.reason = *reason;
    }
    return fault;
}

// A missing or null group and a missing key all mean "no fault". An entry that exists must be
// valid: even a null one makes faultFromJson throw.
std::optional<Fault> faultIn(const Json& faults, const char* group, const std::string& key) {
    const auto members = faults.find(group);
    if (members == faults.end() || members->is_null()) {
        return std::nullopt;
    }
    if (!members->is_object()) {
        throw DataError(std::string("faults.json: ") + group + " is not an object");
    }
    const auto entry = members->find(key);
    if (entry == members->end()) {
        return std::nullopt;
    }
    return faultFromJson(*entry, std::string(group) + "." + key);
}

// Sends the body in small pieces spread over the trickle duration, so the whole answer takes
// far longer than any client deadline; stops when the peer leaves or the server stops.
void trickle(std::shared_ptr<const std::string> body, httplib::Response& response) {
    // Rounding up makes the pieces cover the body: 1000 bytes give pieces of 5, so 200 sends half
    // a second apart, about 100 seconds. A 100-byte body goes one byte at a time, every 1.2
    // seconds. The lower limit of 1 avoids dividing by zero for an empty body.
    const std::size_t pieces = std::max<std::size_t>(1, std::min(tricklePieces, body->size()));
    const std::size_t pieceSize = (body->size() + pieces - 1) / pieces;
    const auto interval = trickleDuration / pieces;
    response.set_content_provider(
        body->size(), jsonType,
        [body, pieceSize, interval](size_t offset, size_t length, httplib::DataSink& sink) {
            auto* connection = Connection::current();
            // The first piece goes out without a wait, so the client sees the answer begin. After
            // that holdSilently serves as the pause, and its true result, the peer gone or the
            // server stopping, ends the sending.
            if (offset > 0 && (connection == nullptr || connection->holdSilently(interval))) {
                return false;
            }
            return sink.write(body->data() + offset, std::min(pieceSize, length));
        });
}

// Announces the whole body, sends its first half and gives up.
void cutMidBody(std::shared_ptr<const std::string> body, httplib::Response& response) {
    const std::size_t half = std::max<std::size_t>(1, body->size() / 2);
    response.set_content_provider(body->size(), jsonType,
                                  [body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                      // `offset` is what has been sent so far. For a body of 101
                                      // bytes `half` is 50: the first call sends 50, the next
                                      // arrives with offset 50 and returns false, leaving the
                                      // announced length unfilled.
                                      if (offset >= half) {
                                          return false;
                                      }
                                      return sink.write(body->data() + offset, half - offset);
                                  });
}

std::string withInvalidUtf8(const std::string& successBody) {
    // A member holding a lone lead byte and a stray continuation byte, first in the object.
    const auto open = successBody.find('{');
    std::string body = successBody;
    // The inserted text ends in a comma, so the object must already have a member; the success
    // flag is that member. The body must also contain an opening brace.
    body.insert(open + 1, "\"note\":\"\xC3\x28\xA9\",");
    return body;
}

std::string refusal(const Fault& fault, const char* flag) {
    Json body = {{flag, false}};
    if (fault.message) {
        body["message"] = *fault.message;
    }
    if (fault.reason) {
        body["reason"] = *fault.reason;
    }
    return body.dump();
}

} // namespace

// The account's entry is tried first and ends the search, so a broken scope entry goes unnoticed
// in that case. A missing file means no faults.
std::optional<Fault> findFault(const std::filesystem::path& dataDir, const std::string* account,
                               const std::optional<std::string>& scopeId) {
    const auto faults = readJsonFile(dataDir / "faults.json");
    if (!faults) {
        return std::nullopt;
    }
    if (!faults->is_object()) {
        throw DataError("faults.json must hold an object");
    }
    if (account != nullptr) {
        if (auto fault = faultIn(*faults, "accounts", *account)) {
            return fault;
        }
    }
    if (scopeId) {
        return faultIn(*faults, "scopes", *scopeId);
    }
    return std::nullopt;
}

void applyFault(const Fault& fault, const char* flag, const std::string& successBody,
                httplib::Response& response) {
    auto* connection = Connection::current();
    switch (fault.mode) {
    case FaultMode::stall:
        if (connection != nullptr) {
            connection->holdSilently(stallBound);
            // Without the abort httplib would go on to send a normal response once this returns;
            // on an aborted connection its writes fail.
            connection->abort();
        }
        return;
    case FaultMode::closeBeforeResponse:
        if (connection != nullptr) {
            connection->abort();
        }
        return;
    case FaultMode::trickle:
        trickle(std::make_shared<const std::string>(successBody), response);
        return;
    case FaultMode::closeMidBody:
        cutMidBody(std::make_shared<const std::string>(successBody), response);
        return;
    case FaultMode::html:
        response.status = 502;
        response.set_content(htmlPage, "text/html; charset=utf-8");
        return;
    case FaultMode::array:
        // Still valid JSON, but the top level is an array of one element where the client expects
        // an object.
        response.set_content("[" + successBody + "]", jsonType);
        return;
    case FaultMode::invalidUtf8:
        response.set_content(withInvalidUtf8(successBody), jsonType);
        return;
    case FaultMode::status500Valid:
        response.status = 500;
        response.set_content(successBody, jsonType);
        return;
    case FaultMode::refuse:
        response.set_content(refusal(fault, flag), jsonType);
        return;
    }
}

} // namespace veyra::server
