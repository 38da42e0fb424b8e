#include "host_runner.h"
#include "mock_exam_app.h"
#include "platform/support_log.h"
#include "services/app_context.h"
#include "services/store_in_use_error.h"
#include "utils/app_version.h"

#include <QApplication>
#include <QDir>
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
    veyra::AppContext* context = nullptr;
    try {
        // Taking the store first: a second start must not touch it.
        context = &veyra::AppContext::current();
    } catch (const veyra::StoreInUseError&) {
        return veyra::handOverToRunningInstance();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "veyra_app: the store cannot be opened: %s\n", failure.what());
        return 1;
    }
    // The support log lives beside the store it describes, so only its owner writes it.
    veyra::SupportLog log(veyra::supportLogFolder(context->dataDir()));
    log.install();
    veyra::SupportLog::note(QStringLiteral("Veyra %1 starting; server %2; data folder %3")
                                .arg(QLatin1String(veyra::appVersionText),
                                     context->serverBaseUrl().toString(),
                                     QDir::toNativeSeparators(context->dataDir())));
    const int code = veyra::runHost(application, [] { return new veyra::MockExamApp; });
    veyra::SupportLog::note(QStringLiteral("Veyra ends with exit code %1").arg(code));
    return code;
}

} // namespace

int main([[maybe_unused]] int argc, char** argv) {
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
