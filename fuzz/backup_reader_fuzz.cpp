// A backup file's bytes → its reader. The reader never crashes, tells a cut-off or changed
// backup from a foreign file, and what it accepts writes back to a file that reads as the same
// backup, byte for byte the same when written again. A written file changed in any one byte is
// never read as another backup: the checksum refuses it.
#include "fuzz_check.h"
#include "services/backup_file.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using namespace veyra;

namespace {

void fuzzOne(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = BackupFile::fromBytes(bytes);
    if (const auto* refusal = std::get_if<BackupRefusal>(&read)) {
        // JSON may stand behind white space: a backup with tabs before it is still one.
        qsizetype start = 0;
        while (start < bytes.size() && QByteArrayView(" \t\n\r").contains(bytes.at(start))) {
            ++start;
        }
        if (start == bytes.size() || bytes.at(start) != '{') {
            VEYRA_FUZZ_CHECK(*refusal == BackupRefusal::notABackup,
                             "what is not a JSON object is no backup");
        }
        return;
    }
    const BackupFile& file = std::get<BackupFile>(read);
    const QByteArray written = file.toBytes();
    const auto again = BackupFile::fromBytes(written);
    VEYRA_FUZZ_CHECK(std::holds_alternative<BackupFile>(again), "a written backup is read");
    VEYRA_FUZZ_CHECK(std::get<BackupFile>(again) == file, "a written backup reads as the same");
    VEYRA_FUZZ_CHECK(std::get<BackupFile>(again).toBytes() == written,
                     "writing it again gives the same bytes");

    // One byte changed, at a place and to a value the input chooses.
    QByteArray changed = written;
    const qsizetype place =
        static_cast<qsizetype>(size * 7919 % static_cast<size_t>(written.size()));
    changed[place] = static_cast<char>(changed.at(place) ^ (size % 255 + 1));
    const auto damaged = BackupFile::fromBytes(changed);
    if (const auto* other = std::get_if<BackupFile>(&damaged)) {
        VEYRA_FUZZ_CHECK(*other == file, "a changed byte is never read as another backup");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
