#include "host_runner.h"
#include "mock_exam_app.h"
#include "services/app_context.h"
#include "services/store_in_use_error.h"

#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include "host/win/command_line.h"
#include "host/win/console_attach.h"

#include <objbase.h>
#endif

namespace {

int runApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    veyra::MockExamApp::prepare(application);
    try {
        // Taking the store first: a second start must not touch it.
        veyra::AppContext::current();
    } catch (const veyra::StoreInUseError&) {
        return veyra::handOverToRunningInstance();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "veyra_app: the store cannot be opened: %s\n", failure.what());
        return 1;
    }
    return veyra::runHost(application, [] { return new veyra::MockExamApp; });
}

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // A GUI program has no console: take the one it was started from, if any.
    veyra::win::attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The arguments as the system splits the command line, in UTF-8; the application reads
    // none of them, but they are passed on unchanged.
    std::vector<std::string> arguments = veyra::win::processCommandLineArguments();
    std::vector<char*> argumentPointers{argv[0]};
    for (std::string& argument : arguments) {
        argumentPointers.push_back(argument.data());
    }
    argumentPointers.push_back(nullptr);
    int count = static_cast<int>(argumentPointers.size()) - 1;
    const int code = runApplication(count, argumentPointers.data());
    CoUninitialize();
    return code;
#else
    return runApplication(argc, argv);
#endif
}
