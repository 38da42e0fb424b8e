// A second process for the tests of the store's single owner: it opens the running user's store
// the way the application does (the default context, which takes the store's owner lock), says
// so on standard output, and keeps the store until its standard input ends.
//
// Output: "owner <pid>" once the store is owned; exit code 0 after a normal end, 1 with the
// message on standard error when another process owns the store.
#include "services/app_context.h"
#include "services/store_in_use_error.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same per-user folders as the application and veyra_inspect.
    QCoreApplication::setApplicationName(QStringLiteral("Veyra"));
    try {
        veyra::AppContext& context = veyra::AppContext::current();
        // Opening the store is what the owner lock guards; read something, as start-up does.
        context.preferences().getString(QStringLiteral("login_account"));
    } catch (const veyra::StoreInUseError& busy) {
        std::fprintf(stderr, "%s\n", busy.what());
        return 1;
    }
    std::printf("owner %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
