"""What the wine tests share: a virtual display, a fresh wine prefix with a Chinese UI font, the
stand-in server on loopback, and the probe that looks at windows and types.

Every piece is stopped again when the session ends, whatever the test did.
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request
import zipfile

WINDOW_TITLE = "VeyraV1.1-windows"


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


class WineSession:
    def __init__(self, work_dir, probe, font, ratio=1):
        # Wine takes only an absolute prefix.
        self.work = tempfile.mkdtemp(prefix="wine-", dir=os.path.abspath(work_dir))
        self.prefix = os.path.join(self.work, "prefix")
        self.probe_exe = probe
        self.font = font
        # The device pixel ratio: the display's DPI is 96 times it, and the screen grows with it.
        self.ratio = ratio
        self.display = None
        self.xvfb = None
        self.server = None
        self.server_url = None
        self.processes = []
        self.failures = []

    # --- checks ---------------------------------------------------------------------------
    def check(self, condition, what):
        log(("ok      " if condition else "FAILED  ") + what)
        if not condition:
            self.failures.append(what)
        return condition

    def exit_code(self):
        """What the test program ends with: 1 when a check failed, after saying how many."""
        if self.failures:
            log(f"{len(self.failures)} checks failed")
            return 1
        return 0

    # --- the display and the prefix -----------------------------------------------------------
    def start(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{1920 * self.ratio}x{1080 * self.ratio}x24", "-dpi", str(96 * self.ratio),
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = ":" + number
        log(f"display {self.display}, prefix {self.prefix}")
        started = time.monotonic()
        code, output = self.wine(["wineboot", "--init"], timeout=300)
        if code != 0:
            raise Failure(f"wineboot failed ({code}): {output}")
        if self.ratio != 1:
            # Wine's system DPI, which Windows programs see as the monitor's.
            self.wine(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                       "REG_DWORD", "/d", str(96 * self.ratio), "/f"])
            self.wait_wineserver()
        self.wait_wineserver()
        if self.font:
            fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
            os.makedirs(fonts, exist_ok=True)
            shutil.copy(self.font, fonts)
        log(f"prefix ready in {time.monotonic() - started:.0f} s")

    def environment(self, extra=None):
        environment = dict(os.environ)
        environment.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "DISPLAY": self.display,
        })
        environment.pop("WAYLAND_DISPLAY", None)
        if extra:
            environment.update(extra)
        return environment

    def wine(self, arguments, timeout=120, extra=None):
        """Runs a Windows program to its end; returns (exit code, output). The output goes
        through a file, not a pipe: wine's own helper processes, started on demand, would
        inherit a pipe and keep it open long after the program ended."""
        with tempfile.TemporaryFile(dir=self.work) as sink:
            result = subprocess.run(["wine"] + arguments, env=self.environment(extra),
                                    stdout=sink, stderr=subprocess.STDOUT, timeout=timeout)
            sink.seek(0)
            return result.returncode, sink.read().decode("utf-8", "replace")

    def start_program(self, arguments, output, extra=None):
        """Starts a Windows program and leaves it running; its output goes to the file."""
        sink = open(output, "wb")
        process = subprocess.Popen(["wine"] + arguments, env=self.environment(extra),
                                   stdout=sink, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def unpack(self, archive):
        """Unpacks the Windows zip into the session; the path of its veyra_app.exe."""
        program_dir = os.path.join(self.work, "unpacked")
        with zipfile.ZipFile(archive) as unpacked:
            unpacked.extractall(program_dir)
        return os.path.join(program_dir, os.path.basename(archive)[: -len(".zip")],
                            "veyra_app.exe")

    def close_window(self, process):
        """Closes the program's window as a user would; its exit code, or None when it did not
        end within a minute."""
        self.probe("close", WINDOW_TITLE)
        try:
            return process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return None

    def wait_wineserver(self):
        subprocess.run(["wineserver", "-w"], env=self.environment(), timeout=300)

    def probe(self, *arguments, timeout=120):
        code, output = self.wine([self.probe_exe] + list(arguments), timeout=timeout)
        return code, output

    def window(self, title, seconds):
        """The window's measures from the probe, or None when it did not appear in time."""
        code, output = self.probe("window", title, str(seconds), timeout=seconds + 60)
        if code != 0:
            return None
        measures = {}
        for line in output.splitlines():
            parts = line.split()
            if len(parts) >= 2 and all(part.lstrip("-").isdigit() for part in parts[1:]):
                measures[parts[0]] = [int(part) for part in parts[1:]]
        return measures

    def windows_path(self, *parts):
        """A path inside the prefix's current user folder."""
        users = os.path.join(self.prefix, "drive_c", "users")
        user = [name for name in os.listdir(users) if name not in ("Public",)][0]
        return os.path.join(users, user, *parts)

    # --- the stand-in server ------------------------------------------------------------------
    def start_server(self, server, sample):
        data = os.path.join(self.work, "server-data")
        shutil.copytree(sample, data)
        self.server = subprocess.Popen(
            [server, "--host", "127.0.0.1", "--port", "0", "--test-mode", "--data", data],
            stdout=subprocess.PIPE, stderr=None)
        line = self.server.stdout.readline().decode().strip()
        if not line.startswith("listening on http://127.0.0.1:"):
            raise Failure(f"unexpected first line from veyra_server: {line!r}")
        self.server_url = line[len("listening on "):]
        log(f"stand-in server at {self.server_url}")

    def server_count(self, endpoint):
        with urllib.request.urlopen(self.server_url + "/__stats", timeout=10) as answer:
            return json.loads(answer.read()).get(endpoint, 0)

    # --- the end ------------------------------------------------------------------------------
    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
        if self.display is not None:
            subprocess.run(["wineserver", "-k"], env=self.environment(), timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in (self.server, self.xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def contains_anywhere(folder, secret):
    """The files under the folder holding the text in UTF-8 or UTF-16 (little endian)."""
    needles = [secret.encode("utf-8"), secret.encode("utf-16-le")]
    found = []
    for directory, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(directory, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            try:
                with open(path, "rb") as file:
                    data = file.read()
            except OSError:
                continue
            if any(needle in data for needle in needles):
                found.append(path)
    return found


def wait_until(condition, seconds, step=0.25):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def bmp_to_png(bmp_path, png_path):
    """Converts the probe's 24-bit bottom-up BMP into a PNG, with the standard library only."""
    import struct
    import zlib

    with open(bmp_path, "rb") as file:
        data = file.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for row in range(height):
        start = offset + (height - 1 - row) * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
           + chunk(b"IEND", b""))
    with open(png_path, "wb") as file:
        file.write(png)
