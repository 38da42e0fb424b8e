// Runs a fuzz target's checks over given inputs without libFuzzer: the inputs of fixed crashes
// (fuzz/regressions/TARGET) replayed by every test run, in the ordinary build. A failing property
// aborts, as it does under the fuzzer.
//
//   veyra_fuzz_replay_TARGET FILE_OR_FOLDER...     every file of a folder, in name order
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that prepare something once.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    QStringList files;
    for (int k = 1; k < argc; ++k) {
        const QString path = QFile::decodeName(argv[k]);
        if (QFileInfo(path).isDir()) {
            QStringList inFolder;
            QDirIterator entries(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (entries.hasNext()) {
                inFolder.append(entries.next());
            }
            std::sort(inFolder.begin(), inFolder.end());
            files += inFolder;
        } else if (QFileInfo(path).isFile()) {
            files.append(path);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[k]);
            return 2;
        }
    }
    // A replay of nothing would pass without checking anything.
    if (files.isEmpty()) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        std::printf("replaying %s (%lld bytes)\n", qPrintable(path),
                    static_cast<long long>(bytes.size()));
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
    }
    std::printf("%lld inputs replayed, every property held\n",
                static_cast<long long>(files.size()));
    return 0;
}
