#!/usr/bin/python3
"""veyra_app.exe from the Windows zip, run under wine as a candidate runs it: the window's title,
size and place; signing in with the keyboard against the stand-in server on loopback; the saved
password protected by DPAPI and nowhere in clear; a second start refused; closing ends with 0;
a restart replays the saved session once.

    candidate_test.py ZIP PROBE_EXE VEYRA_SERVER SAMPLE_DATA FONT WORK_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import WINDOW_TITLE, WineSession, contains_anywhere, log, wait_until  # noqa: E402

ACCOUNT = "demo"
PASSWORD = "veyra2026"
ALREADY_RUNNING = "Veyra 已在运行"


def main():
    archive, probe, server, sample, font, work_dir = sys.argv[1:7]
    session = WineSession(work_dir, probe, font)
    try:
        session.start()
        session.start_server(server, sample)
        app = session.unpack(archive)
        session.check(os.path.isfile(app), "the zip holds veyra_app.exe in its folder")
        run(session, app)
    finally:
        session.stop()
    return session.exit_code()


def run(session, app):
    environment = {"VEYRA_SERVER_URL": session.server_url}
    output = os.path.join(session.work, "first.log")
    started = time.monotonic()
    first = session.start_program([app], output, environment)

    # The window: title, client area at 96 DPI, centred on the 1920 x 1080 screen.
    window = session.window(WINDOW_TITLE, 90)
    if not session.check(window is not None, f'a window titled "{WINDOW_TITLE}" appears'):
        log(open(output, encoding="utf-8", errors="replace").read())
        return
    log(f"window shown {time.monotonic() - started:.1f} s after the start: {window}")
    session.check(window.get("dpi") == [96], "the display is at 96 DPI")
    session.check(window.get("client") == [390, 844], "its client area is 390 x 844")
    outer = window.get("outer", [0, 0])
    screen = window.get("screen", [0, 0])
    position = window.get("position", [0, 0])
    session.check(abs(position[0] - (screen[0] - outer[0]) // 2) <= 1,
                  f"it is centred across the screen (x {position[0]}, outer {outer[0]})")
    session.check(abs(position[1] - (screen[1] - outer[1]) // 2) <= 1,
                  f"it is centred down the screen (y {position[1]}, outer {outer[1]})")

    # Signing in with the keyboard: the account field has the focus; Enter moves on to the
    # password, Enter there signs in.
    catalog_before = session.server_count("catalog")
    code, _ = session.probe("type", WINDOW_TITLE, "{WAIT}", ACCOUNT, "{ENTER}", PASSWORD,
                            "{ENTER}")
    session.check(code == 0, "the keys were typed into the window")
    session.check(wait_until(lambda: session.server_count("catalog") > catalog_before, 30),
                  "the sign-in reached the stand-in server")
    journal = session.windows_path("AppData", "Roaming", "Veyra", "preferences.journal")

    def journal_has(marker):
        try:
            with open(journal, "rb") as file:
                return marker in file.read()
        except OSError:
            return False

    session.check(wait_until(lambda: journal_has(b"dpapi:v1:"), 30),
                  "the saved password is stored protected by DPAPI")
    session.check(journal_has(ACCOUNT.encode()), "the account is saved")
    in_clear = contains_anywhere(session.prefix, PASSWORD)
    session.check(not in_clear, f"the password is nowhere in the prefix in clear {in_clear}")

    # A second start while the first runs: the running-instance message, then it ends.
    second_output = os.path.join(session.work, "second.log")
    second = session.start_program([app], second_output, environment)
    message = session.window("Veyra", 60)
    session.check(message is not None, "the second start shows the running-instance message")
    if message is not None:
        session.probe("type", "Veyra", "{ENTER}")
    try:
        second_code = second.wait(timeout=60)
    except Exception:  # noqa: BLE001 - a hung second start is a failure, not an error
        second_code = None
    session.check(second_code == 0, f"the second start ends with 0 (got {second_code})")
    text = open(second_output, encoding="utf-8", errors="replace").read()
    session.check(ALREADY_RUNNING in text, "the second start says Veyra is already running")
    session.check(first.poll() is None, "the first instance keeps running")

    # Closing the window ends the program with 0.
    code = session.close_window(first)
    session.check(code == 0, f"closing the window ends the program with 0 (got {code})")

    # A restart replays the saved session: one catalog request, with the password DPAPI gives
    # back, and no more.
    replays_before = session.server_count("catalog")
    again = session.start_program([app], os.path.join(session.work, "restart.log"), environment)
    session.check(session.window(WINDOW_TITLE, 90) is not None, "the restart shows the window")
    session.check(wait_until(lambda: session.server_count("catalog") == replays_before + 1, 40),
                  "the restart replays the saved session against the server")
    time.sleep(3)
    session.check(session.server_count("catalog") == replays_before + 1,
                  "the session is replayed once")
    code = session.close_window(again)
    session.check(code == 0, f"the restarted program closes with 0 (got {code})")


if __name__ == "__main__":
    sys.exit(main())
