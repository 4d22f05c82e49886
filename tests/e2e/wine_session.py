#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows program, as a user unpacks and uses it, under Wine on Xvfb.

The zip is unpacked into a fresh folder. The shipped avrdude.exe must run
and name its version; then a stand-in avrdude.exe (the test suite's fake,
cross-built) takes its place, and logs what the program asks of it. The
window is driven by its access keys (Alt+G reads the fuses, Alt+W writes
them, Alt+P programs, Alt+X quits), since pointer places differ under Wine.

The shipped avrdude.exe knows Microchip's HID tools and avrdude's drivers written for libusb's 0.1 API:
asked for an Atmel-ICE, a USBtinyISP or an AVRISP mkII with none attached, it says the device was not
found, not that it has no USB or HID support.

Checked: the window "QELTA 1.1" opens; a fuse read fills the boxes (the
write that follows sends exactly the bytes the fake read out); Program hands
avrdude a FLASH file whose name holds Chinese and Korean characters, outside
the ANSI code page Wine runs with here (1252), as a name it can open (the
fake opens it and logs its size); Exit writes config.ini beside qelta.exe. The English session uses Arduino as ISP on COM12:
avrdude is given "-P \\\\.\\COM12 -b 19200", the name Windows opens COM10 and up by.
Screenshots of the Chinese and the English window are saved, and of the adapter list opened in each.

Python standard library only.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

GUARD_SECONDS = 60  # hang guard for each wait, not a measurement
WINDOW_TITLE = "QELTA 1.1"
FUSES = {"lfuse": 0xE2, "hfuse": 0xDD, "efuse": 0x01, "lock": 0x3F}  # ATmega88: its extended byte has BOOTSZ and BOOTRST only
FLASH_NAME = "固件-한글 v2.hex"
# How long the stand-in may take to log the FLASH file it read, once its run has started.
READ_SECONDS = 10
FLASH_IMAGE = b":020000040000FA\r\n:100000000C9434000C943E000C943E000C943E0082\r\n:00000001FF\r\n"


class SessionError(Exception):
    pass


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work_dir)
        self.app = None
        self.log_path = os.path.join(self.work, "avrdude.log")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": args.display,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # Wine's ANSI code page follows the locale: C.UTF-8 gives 1252, which has no Chinese,
            # and file names on the Unix side in UTF-8.
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })

    # ---- helpers ---------------------------------------------------------------------------
    def xdotool(self, *words, check=True):
        result = subprocess.run([self.args.xdotool, *words], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise SessionError(f"xdotool {' '.join(words)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def wait_for(self, what, probe):
        deadline = time.monotonic() + GUARD_SECONDS
        while time.monotonic() < deadline:
            value = probe()
            if value:
                return value
            time.sleep(0.2)
        raise SessionError(f"gave up waiting for {what}")

    def find_window(self):
        out = self.xdotool("search", "--name", "^" + WINDOW_TITLE + "$", check=False)
        return out.split()[0] if out else None

    def log_runs(self):
        if not os.path.exists(self.log_path):
            return []

        def users(runs):
            # The version probe and the programmer and part lists are the program's own questions, not the user's runs.
            probes = (["ARG -?"], ["ARG -c", "ARG ?"], ["ARG -p", "ARG */St"], ["ARG -v", "ARG -p", "ARG ?"])
            return [run for run in runs if not any(run[:len(probe)] == list(probe) for probe in probes)]

        runs, current = [], []
        with open(self.log_path, "rb") as f:
            for raw in f.read().decode("cp1252", "replace").splitlines():
                if raw == "END":
                    runs.append(current)
                    current = []
                elif raw.startswith("READ "):
                    # Written after the END of its run's arguments, and a version probe the program
                    # starts meanwhile may log its own run in between: it belongs to the last user run.
                    user_runs = users(runs)
                    if user_runs:
                        user_runs[-1].append(raw)
                else:
                    current.append(raw)
        return users(runs)

    def screenshot(self, name):
        if not self.args.import_tool:
            return
        path = os.path.join(self.work, name)
        subprocess.run([self.args.import_tool, "-window", "root", path], env=self.env, check=False)
        print("screenshot:", path)

    # ---- steps -----------------------------------------------------------------------------
    def unpack(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        with zipfile.ZipFile(self.args.zip) as archive:
            archive.extractall(self.work)
        folders = [d for d in os.listdir(self.work) if d.endswith("-win64")]
        if len(folders) != 1:
            raise SessionError(f"the zip holds no single program folder: {folders}")
        self.app = os.path.join(self.work, folders[0])
        for needed in ("qelta.exe", "platforms/qwindows.dll", "bin/avrdude.exe", "bin/avrdude.conf",
                       "bin/status_giveio.bat", "bin/install_giveio.bat", "translations/qtbase_zh_CN.qm"):
            if not os.path.exists(os.path.join(self.app, needed)):
                raise SessionError(f"the zip lacks {needed}")

    def shipped_avrdude_runs(self):
        result = subprocess.run([self.args.wine, os.path.join(self.app, "bin", "avrdude.exe"), "-?"],
                                env=self.env, capture_output=True, timeout=GUARD_SECONDS)
        text = (result.stdout + result.stderr).decode("cp1252", "replace")
        version = [line for line in text.splitlines() if "version" in line.lower()]
        if not version or "7.1" not in version[0]:
            raise SessionError(f"avrdude.exe -? named no version 7.1:\n{text}")
        print("shipped avrdude:", version[0].strip())
        result = subprocess.run([self.args.wine, os.path.join(self.app, "bin", "avrdude.exe"), "-c", "?"],
                                env=self.env, capture_output=True, timeout=GUARD_SECONDS)
        text = (result.stdout + result.stderr).decode("cp1252", "replace")
        for programmer in ("usbasp", "pony-stk200"):
            if f" {programmer} " not in text:
                raise SessionError(f"avrdude.exe -c ? does not list {programmer}")
        # hidapi is compiled in: an Atmel-ICE that is not attached is not found, rather than unsupported.
        # hidapi and the libusb 0.1 API are compiled in: an adapter that is not attached is not found,
        # rather than unsupported. avrdude 7.1 names an AVRISP mkII it did not find only with -v.
        for arguments, found in ((("-c", "atmelice_isp", "-p", "m328p"), "no device found"),
                                 (("-c", "usbtiny", "-p", "t85"), "cannot find USBtiny device"),
                                 (("-v", "-c", "avrisp2", "-P", "usb", "-p", "m328p"), "did not find any USB device")):
            result = subprocess.run([self.args.wine, os.path.join(self.app, "bin", "avrdude.exe"), *arguments],
                                    env=self.env, capture_output=True, timeout=GUARD_SECONDS)
            text = (result.stdout + result.stderr).decode("cp1252", "replace")
            if found not in text or "usb support" in text:
                raise SessionError(f"avrdude.exe {' '.join(arguments)} has no support for the adapter:\n{text}")
            print(f"shipped avrdude {' '.join(arguments)}:", [l for l in text.splitlines() if found in l][0].strip())
        shutil.copy(self.args.fake_avrdude, os.path.join(self.app, "bin", "avrdude.exe"))

    def write_config(self, language, flash, adapter="", bom=True):
        # UTF-8 with a byte order mark: the program's own form for names outside the ANSI code page.
        # Without one: as Notepad saves a file written by hand.
        text = f"[System]\r\nprogrammer=1\r\nmcu=5\r\nflash={windows_path(flash)}\r\nlanguage={language}\r\n{adapter}"
        with open(os.path.join(self.app, "config.ini"), "wb") as f:
            f.write((b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8"))

    def start(self):
        env = dict(self.env)
        env.update({
            "FAKE_AVRDUDE_LOG": windows_path(self.log_path),
            "FAKE_AVRDUDE_FUSES": ",".join(f"{k}={v}" for k, v in FUSES.items()),
            "FAKE_AVRDUDE_INPUTS": "1",
        })
        started = time.monotonic()
        process = subprocess.Popen([self.args.wine, os.path.join(self.app, "qelta.exe")], env=env,
                                   cwd=self.work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = self.wait_for("the window", self.find_window)
        print(f"window up after {time.monotonic() - started:.1f} s")
        time.sleep(1.5)  # let Wine paint
        self.xdotool("windowfocus", window, check=False)
        return process, window

    def key(self, window, keys):
        # Without a window manager Wine takes the keyboard focus on a click: one into the console pane.
        self.xdotool("mousemove", "--window", window, "250", "420", "click", "1")
        time.sleep(0.3)
        self.xdotool("key", "--clearmodifiers", keys)

    def adapter_list(self, window, language):
        """Opens the adapter list, for a screenshot of every name in it, and closes it unchanged."""
        self.xdotool("mousemove", "--window", window, "440", "34", "click", "1")  # the adapter list's box
        time.sleep(1.0)
        self.screenshot(f"wine-{language}-adapter-list.png")
        self.xdotool("key", "End")  # the list's end: the names below the first ten
        time.sleep(0.5)
        self.screenshot(f"wine-{language}-adapter-list-end.png")
        self.xdotool("key", "Escape")
        time.sleep(0.3)

    def wait_run(self, count):
        try:
            return self.wait_for(f"avrdude run {count}", lambda: len(self.log_runs()) >= count and self.log_runs())
        except SessionError:
            self.screenshot(f"wine-failed-run-{count}.png")
            raise

    def session(self, language, flash, adapter="", arguments=(), bom=True):
        self.write_config(language, flash, adapter, bom)
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        process, window = self.start()
        try:
            self.screenshot(f"wine-{language}-start.png")
            self.adapter_list(window, language)
            self.key(window, "alt+g")  # fuse Read
            runs = self.wait_run(1)
            if not any(a.startswith("ARG lfuse:r:") for a in runs[0]):
                raise SessionError(f"Alt+G ran no fuse read: {runs[0]}")
            for argument in arguments:
                if f"ARG {argument}" not in runs[0]:
                    raise SessionError(f"the fuse read lacks {argument}: {runs[0]}")
            time.sleep(1.0)
            self.key(window, "alt+w")  # fuse Write: the boxes hold what was read
            runs = self.wait_run(2)
            for memory, value in FUSES.items():
                wanted = f"ARG {memory}:w:0x{value:02X}:m"
                if wanted not in runs[1]:
                    raise SessionError(f"the write after the read lacks {wanted}: {runs[1]}")
            self.screenshot(f"wine-{language}-fuses.png")
            self.key(window, "alt+p")  # Program
            runs = self.wait_run(3)
            # The stand-in logs what it read after its arguments; a file it cannot open logs nothing.
            deadline = time.monotonic() + READ_SECONDS
            while not any(line.startswith("READ ") for line in runs[2]) and time.monotonic() < deadline:
                time.sleep(0.2)
                runs = self.log_runs()
            reads = [line for line in runs[2] if line.startswith("READ ")]
            if not reads or not reads[0].endswith(f" {len(FLASH_IMAGE)}"):
                raise SessionError(f"avrdude could not open the FLASH file: {runs[2]}")
            print("avrdude opened the FLASH file as:", reads[0].split(" ", 1)[1].rsplit(" ", 1)[0])
            time.sleep(1.0)
            self.screenshot(f"wine-{language}-program.png")
            self.key(window, "alt+x")
            deadline = time.monotonic() + GUARD_SECONDS
            while process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if process.poll() is None:
                raise SessionError("Alt+X did not end the program")
        finally:
            if process.poll() is None:
                process.kill()
        with open(os.path.join(self.app, "config.ini"), "rb") as f:
            saved = f.read()
        if saved.startswith(b"\xef\xbb\xbf") != bom or windows_path(flash).encode("utf-8") not in saved:
            raise SessionError(f"config.ini beside qelta.exe lost the FLASH file name: {saved!r}")

    def run(self):
        self.unpack()
        self.shipped_avrdude_runs()
        flash = os.path.join(self.work, "镜像", FLASH_NAME)
        os.makedirs(os.path.dirname(flash))
        with open(flash, "wb") as f:
            f.write(FLASH_IMAGE)
        self.session("zh", flash)
        self.session("en", flash, "adapter=stk500v1\r\nserialport=COM12\r\n",
                     ("stk500v1", "\\\\.\\COM12", "-b", "19200"))
        # A config.ini saved by Notepad: UTF-8 without a byte order mark, the Chinese path read as such.
        self.session("zh", flash, bom=False)
        # No private copy of the FLASH file is left behind.
        leftovers = [n for n in os.listdir(os.path.join(self.app, "bin")) if n.startswith("qelta-avrdude-")]
        if leftovers:
            raise SessionError(f"private copies left in bin: {leftovers}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--fake-avrdude", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    parser.add_argument("--import-tool", default=shutil.which("import") or "")
    args = parser.parse_args()
    try:
        WineSession(args).run()
    except (SessionError, subprocess.TimeoutExpired) as error:
        print("FAIL:", error, file=sys.stderr)
        return 1
    print("wine session: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
