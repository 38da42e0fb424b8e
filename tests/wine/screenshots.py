#!/usr/bin/python3
"""Writes the login page and the signed-in shell of the Windows zip's veyra_app.exe as they look
under wine, as PNGs: OUTDIR/windows-login.png and OUTDIR/windows-shell.png, at 96 DPI, or with
RATIO 2 at 192 DPI (OUTDIR/windows-login@2x.png and OUTDIR/windows-shell@2x.png).

    screenshots.py ZIP PROBE_EXE VEYRA_SERVER SAMPLE_DATA FONT WORK_DIR OUTDIR [RATIO]
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import WINDOW_TITLE, WineSession, bmp_to_png, log, wait_until  # noqa: E402


def main():
    archive, probe, server, sample, font, work_dir, out = sys.argv[1:8]
    ratio = int(sys.argv[8]) if len(sys.argv) > 8 else 1
    suffix = "" if ratio == 1 else f"@{ratio}x"
    os.makedirs(out, exist_ok=True)
    session = WineSession(work_dir, probe, font, ratio)
    try:
        session.start()
        session.start_server(server, sample)
        app = session.unpack(archive)
        process = session.start_program([app], os.path.join(session.work, "app.log"),
                                        {"VEYRA_SERVER_URL": session.server_url})
        if session.window(WINDOW_TITLE, 90) is None:
            log("the window did not appear")
            return 1
        time.sleep(3)
        shoot(session, os.path.join(out, f"windows-login{suffix}.png"))
        before = session.server_count("catalog")
        session.probe("type", WINDOW_TITLE, "{WAIT}", "demo", "{ENTER}", "veyra2026", "{ENTER}")
        if not wait_until(lambda: session.server_count("catalog") > before, 30):
            log("the sign-in did not reach the server")
        time.sleep(5)
        shoot(session, os.path.join(out, f"windows-shell{suffix}.png"))
        session.close_window(process)
    finally:
        session.stop()
    return 0


def shoot(session, png):
    bmp = os.path.join(session.work, "capture.bmp")
    windows_bmp = "Z:" + bmp.replace("/", "\\")
    code, output = session.probe("capture", WINDOW_TITLE, windows_bmp)
    if code != 0:
        log(f"capture failed: {output}")
        return
    bmp_to_png(bmp, png)
    log(f"wrote {png}")


if __name__ == "__main__":
    sys.exit(main())
