#!/usr/bin/python3
"""The crash-durability test as Windows programs under wine: the test kills its writer with
TerminateProcess at random moments and checks, after every kill, that no acknowledged write is
lost, through the store's Windows branches (the journal and the scope file replaced by
MoveFileEx, the owner lock, the password protected by DPAPI in the prefix). Builds the two
programs (tests/wine/crash) in the Windows build folder first.

    crash_test.py WINDOWS_BUILD_DIR ROUNDS WORK_DIR

VEYRA_CRASH_SEED repeats a run with the seed it printed.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import WineSession, log  # noqa: E402

TEST_NAME = "CrashDurabilityTest.NoKillLosesAnAcknowledgedWrite"


def dll_folders():
    """Where the test's DLLs are, as Windows paths: Qt of the toolchain cache, the MinGW runtime."""
    cache = os.environ.get("VEYRA_WINDOWS_TOOLCHAIN", "/var/cache/veyra-windows-toolchain")
    folders = [os.path.join(cache, "qt", "bin")]
    for dll in ("libstdc++-6.dll", "libwinpthread-1.dll"):
        found = subprocess.run(["x86_64-w64-mingw32-g++-posix", f"-print-file-name={dll}"],
                               check=True, capture_output=True, text=True).stdout.strip()
        folders.append(os.path.dirname(os.path.realpath(found)))
    return ["Z:" + folder for folder in folders]


def main():
    build, rounds, work_dir = sys.argv[1:4]
    subprocess.run(["cmake", "--build", build, "--target", "veyra_crash_durability_test"],
                   check=True)
    test = os.path.join(build, "tests", "wine", "crash", "veyra_crash_durability_test.exe")
    os.makedirs(work_dir, exist_ok=True)
    session = WineSession(work_dir, probe=None, font=None)
    try:
        session.start()
        code, output = session.wine(
            [test, f"--gtest_filter={TEST_NAME}"], timeout=60 + 10 * int(rounds),
            extra={"WINEPATH": ";".join(dll_folders()), "VEYRA_CRASH_ROUNDS": rounds})
        # The kills' leftovers are many lines and say nothing here.
        log("\n".join(line for line in output.splitlines()
                       if not line.startswith("crash durability: left behind")))
        session.check(code == 0, f"the test program ends with 0 (got {code})")
        session.check(re.search(rf"^\[       OK \] {TEST_NAME} \(\d+ ms\)\r?$", output, re.M)
                      is not None, "the crash-durability test ran and passed")
        summary = re.search(r"crash durability: (\d+) rounds, .*; lost (\d+)", output)
        session.check(summary is not None and summary.group(1) == rounds
                      and summary.group(2) == "0",
                      f"{rounds} kills and no acknowledged write lost")
    finally:
        session.stop()
    return session.exit_code()


if __name__ == "__main__":
    sys.exit(main())
