#!/usr/bin/python3
"""The Windows installer under wine: a silent per-user install (/S) puts the program, the
Start-menu shortcut and the Apps & features entry in place and the installed program starts;
a silent uninstall removes the program and keeps the candidate's data, and /REMOVEDATA removes
the data too.

    installer_test.py SETUP_EXE PROBE_EXE FONT WORK_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import WINDOW_TITLE, WineSession, log, wait_until  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veyra"


def main():
    setup, probe, font, work_dir = sys.argv[1:5]
    session = WineSession(work_dir, probe, font)
    try:
        session.start()
        for remove_data in (False, True):
            install_start_and_uninstall(session, setup, remove_data)
    finally:
        session.stop()
    return session.exit_code()


def install_start_and_uninstall(session, setup, remove_data):
    log(f"--- install, start, uninstall {'with /REMOVEDATA' if remove_data else 'keeping data'}")
    program_dir = session.windows_path("AppData", "Local", "Programs", "Veyra")
    shortcut = session.windows_path("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                    "Programs", "Veyra.lnk")
    data_dir = session.windows_path("AppData", "Roaming", "Veyra")

    code, output = session.wine([setup, "/S"], timeout=300)
    session.wait_wineserver()
    session.check(code == 0, f"the silent install ends with 0 (got {code}) {output.strip()}")
    app = os.path.join(program_dir, "veyra_app.exe")
    session.check(os.path.isfile(app), "veyra_app.exe is installed per user")
    session.check(os.path.isfile(os.path.join(program_dir, "platforms", "qwindows.dll")),
                  "the platform plugin is installed beside it")
    session.check(os.path.isfile(os.path.join(program_dir, "uninstall.exe")),
                  "the uninstaller is installed")
    session.check(os.path.isfile(shortcut), "the Start-menu shortcut exists")
    code, entry = session.wine(["reg", "query", UNINSTALL_KEY])
    session.check(code == 0 and "1.1.0" in entry, "Apps & features lists version 1.1.0")
    session.check("Publisher" in entry and "Veyra" in entry, "Apps & features names the publisher")

    # The installed program starts, makes its store, and closes with 0.
    process = session.start_program([app], os.path.join(session.work, "installed.log"))
    window = session.window(WINDOW_TITLE, 90)
    session.check(window is not None, "the installed program shows its window")
    code = session.close_window(process)
    session.check(code == 0, f"the installed program closes with 0 (got {code})")
    session.check(os.path.isdir(data_dir), "the program made its data folder")

    arguments = [os.path.join(program_dir, "uninstall.exe"), "/S"]
    if remove_data:
        arguments.append("/REMOVEDATA")
    code, _ = session.wine(arguments, timeout=120)
    # The uninstaller runs on from a copy of itself in the temporary folder.
    session.check(wait_until(lambda: not os.path.exists(app), 60),
                  "the uninstaller removes the program")
    session.wait_wineserver()
    session.check(not os.path.exists(shortcut), "the uninstaller removes the shortcut")
    code, _ = session.wine(["reg", "query", UNINSTALL_KEY])
    session.check(code != 0, "the uninstaller removes the Apps & features entry")
    if remove_data:
        session.check(not os.path.exists(data_dir), "/REMOVEDATA removes the candidate's data")
    else:
        session.check(os.path.isdir(data_dir), "the candidate's data is kept")


if __name__ == "__main__":
    sys.exit(main())
