/*
 * Ties the two question bank endpoints to an httplib server. The object is built over a bank and
 * an account store, and install then registers its methods as the server's handlers. Requests
 * share nothing in it that changes except the two counters and whatever the account store keeps.
 */
#pragma once

#include "account_store.h"
#include "bank_source.h"

#include <atomic>
#include <filesystem>
#include <httplib.h>
#include <optional>

namespace veyra::server {

// The two endpoints, their refusals, the fault modes and (in test mode) the request counter.
class ApiHandlers {
public:
    static constexpr const char* catalogPath = "/corvane/api/client/question-bank-catalog/";
    static constexpr const char* byScopePath = "/corvane/api/client/question-bank-by-scope/";

    // `faultDir` is the folder whose faults.json is consulted, if any.
    ApiHandlers(const BankSource& bank, AccountStore& accounts,
                std::optional<std::filesystem::path> faultDir, bool testMode);

    // Call it before the server starts to listen.
    void install(httplib::Server& server);

private:
    void _catalog(const httplib::Request& request, httplib::Response& response);
    void _byScope(const httplib::Request& request, httplib::Response& response);
    void _stats(const httplib::Request& request, httplib::Response& response) const;
    httplib::Server::HandlerResponse _beforeRouting(const httplib::Request& request,
                                                    httplib::Response& response);
    httplib::Server::HandlerResponse _onError(const httplib::Request& request,
                                              httplib::Response& response) const;

    // The bank and the account store are borrowed, not owned, and must outlive this object.
    const BankSource& _bank;
    AccountStore& _accounts;
    std::optional<std::filesystem::path> _faultDir;
    bool _testMode;
    // Atomic because httplib serves requests on several threads, which may count at the same time.
    std::atomic<long long> _catalogRequests{0};
    std::atomic<long long> _byScopeRequests{0};
};

} // namespace veyra::server
