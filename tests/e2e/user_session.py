#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A user's session with the built program, driven through a private X server.

The program runs from a throw-away application folder (its binary, part/,
bin/ with a fake avrdude and driver scripts, no config.ini) on its own Xvfb
display. Every action is a real pointer or key event sent with xdotool at the
place the control has in the window. What the program did is judged from what
it leaves outside: the argument lists the fake avrdude logged, the files in
bin/, config.ini after closing, and message boxes that appear as windows.

The fake avrdude reads its behaviour from the environment the program passes
on to it (fixed at program start) and from a script file that is rewritten
between steps (it is read afresh at every run).

Python standard library only. Screenshots are taken when ImageMagick's
"import" is given; they are saved in the work folder and their paths printed.
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

# Hang guards, not measurements: each only bounds a wait that normally ends
# far sooner, so a broken program fails the test instead of blocking it.
GUARD_SECONDS = 30
POLL_SECONDS = 0.1

WINDOW_TITLE = "QELTA 1.1"
APP_ID = "io.github.qelta.Qelta"
MESSAGE_CAPTION = "提示"
QUESTION_CAPTION = "写入前确认"


class SessionError(Exception):
    pass


# Places of the controls (x, y, width, height), each relative to its parent,
# as the window lays them out; offsets of the parents are added by At().
GROUP_BOX3 = (372, 6)
GBX_FUSE = (8, 121)
FUSE_GROUP_X = {"ckbLow": 8, "ckbHigh": 101, "ckbExt": 194, "ckbLock": 287}
FUSE_GROUP_Y = 39
CONTROLS = {
    "cbMCU": (GROUP_BOX3, (8, 82, 120, 21)),
    "sbnRead": (GBX_FUSE, (83, 218, 52, 22)),
    "sbnWrite": (GBX_FUSE, (137, 218, 52, 22)),
    "btnProgram": ((0, 0), (195, 473, 75, 23)),
    "btnRead": ((0, 0), (355, 473, 75, 23)),
    "btnExit": ((0, 0), (435, 473, 75, 23)),
    "btnStop": ((0, 0), (435, 473, 75, 23)),
}


def control_place(name):
    """The control's rectangle relative to the window's client area."""
    if name in CONTROLS:
        (px, py), (x, y, w, h) = CONTROLS[name]
        return px + x, py + y, w, h
    # A bit box: prefix and bit number, e.g. ckbLow6.
    prefix = name.rstrip("0123456789")
    bit = int(name[len(prefix):])
    x = GBX_FUSE[0] + FUSE_GROUP_X[prefix] + 6
    y = GBX_FUSE[1] + FUSE_GROUP_Y + 16 + (7 - bit) * 20
    return x, y, 50, 17


class Session:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work_dir)
        self.app = os.path.join(self.work, "app")
        self.bin = os.path.join(self.app, "bin")
        self.log_path = os.path.join(self.work, "avrdude.log")
        self.script_path = os.path.join(self.work, "avrdude.script")
        self.xvfb = None
        self.qelta = None
        self.qelta_stderr = os.path.join(self.work, "qelta.stderr")
        self.display = None
        self.window = None
        self.origin = (0, 0)
        self.screenshots = []
        self.status_marker = os.path.join(self.work, "status-check-ran")
        self.fuses = {"lfuse": 226, "hfuse": 213, "efuse": 252, "lock": 12}

    # -- set-up -------------------------------------------------------------

    def make_app_folder(self):
        if os.path.exists(self.work):
            shutil.rmtree(self.work)
        os.makedirs(self.bin)
        shutil.copy2(self.args.qelta, os.path.join(self.app, "qelta"))
        shutil.copytree(self.args.part_dir, os.path.join(self.app, "part"))
        shutil.copy2(self.args.fake_avrdude, os.path.join(self.bin, "avrdude"))
        status = os.path.join(self.bin, "status_giveio.sh")
        with open(status, "w") as f:
            f.write('#!/bin/sh\ntouch "%s"\necho "ok."\n' % self.status_marker)
        os.chmod(status, 0o755)
        shutil.copy2(self.args.install_script, os.path.join(self.bin, "install_giveio.sh"))
        self.set_script("err avrdude done.  Thank you.\\n\n")

    def set_script(self, text):
        # Replaced whole, so a fake that has the old file open keeps reading the old one.
        temp = self.script_path + ".new"
        with open(temp, "w") as f:
            f.write(text)
        os.replace(temp, self.script_path)

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            [self.args.xvfb, "-displayfd", str(write_end),
             "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.work, "xvfb.stderr"), "w"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + GUARD_SECONDS
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self.xvfb.poll() is not None:
                raise SessionError("Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], remaining)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise SessionError("Xvfb did not start")
                number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def start_qelta(self):
        env = dict(os.environ)
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "FAKE_AVRDUDE_LOG": self.log_path,
            "FAKE_AVRDUDE_SCRIPT": self.script_path,
            "FAKE_AVRDUDE_FUSES": ",".join("%s=%d" % item for item in self.fuses.items()),
        })
        env.pop("FAKE_AVRDUDE_VERSION", None)
        # Its own session: on failure the program and any avrdude it left
        # running go with one signal to the group.
        self.qelta = subprocess.Popen(
            [os.path.join(self.app, "qelta")], cwd=self.work, env=env, stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(self.work, "qelta.stdout"), "w"), stderr=open(self.qelta_stderr, "w"),
            start_new_session=True)

    def cleanup(self):
        if self.qelta is not None and self.qelta.poll() is None:
            try:
                os.killpg(self.qelta.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.qelta.wait()
        if self.qelta is not None:
            for pid in self.avrdude_pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    # -- watching -----------------------------------------------------------

    def check_alive(self):
        code = self.qelta.poll()
        if code is not None:
            raise SessionError("qelta ended unexpectedly with %d; its stderr:\n%s" % (code, self.stderr_text()))

    def stderr_text(self):
        try:
            with open(self.qelta_stderr, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_for(self, what, condition, guard=GUARD_SECONDS):
        deadline = time.monotonic() + guard
        while True:
            self.check_alive()
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                raise SessionError("gave up waiting for %s; windows now: %s" % (what, self.window_names()))
            time.sleep(POLL_SECONDS)

    def xdotool(self, *args, check=True):
        result = subprocess.run(
            [self.args.xdotool, *args], env=dict(os.environ, DISPLAY=self.display),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=GUARD_SECONDS)
        if check and result.returncode != 0:
            raise SessionError("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def visible_windows(self):
        # search ends with 1 when nothing matches
        return set(self.xdotool("search", "--onlyvisible", "--name", "", check=False).split())

    def window_names(self):
        names = []
        for window in sorted(self.visible_windows()):
            names.append(self.xdotool("getwindowname", window, check=False).strip() or "(unnamed)")
        return names

    def windows_named(self, name):
        found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name, check=False).split()
        return set(found)

    def avrdude_pids(self):
        """Processes of this session's program running the app folder's avrdude."""
        tool = os.path.realpath(os.path.join(self.bin, "avrdude"))
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % entry) == tool and os.getsid(int(entry)) == self.qelta.pid:
                    pids.append(int(entry))
            except OSError:
                continue
        return pids

    # -- acting ---------------------------------------------------------------

    def at(self, name):
        x, y, w, h = control_place(name)
        return self.origin[0] + x + w // 2, self.origin[1] + y + h // 2

    def click(self, name):
        x, y = self.at(name)
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def key(self, *keys):
        self.xdotool("key", *keys)

    def screenshot(self, name):
        if not self.args.import_tool:
            return
        path = os.path.join(self.work, name + ".png")
        subprocess.run([self.args.import_tool, "-window", "root", path],
                       env=dict(os.environ, DISPLAY=self.display), check=True, timeout=GUARD_SECONDS)
        self.screenshots.append(path)

    def open_window(self):
        found = self.wait_for("the window \"%s\"" % WINDOW_TITLE, lambda: self.windows_named(WINDOW_TITLE))
        self.window = sorted(found)[0]
        shell = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        self.origin = (int(values["X"]), int(values["Y"]))
        if (int(values["WIDTH"]), int(values["HEIGHT"])) != (519, 503):
            raise SessionError("window is %sx%s, not 519x503" % (values["WIDTH"], values["HEIGHT"]))

    def choose_from_list(self, name, downs):
        """Opens a drop-down list with a click and picks the item downs steps below the current one."""
        before = self.visible_windows()
        self.click(name)
        self.wait_for("the %s list to open" % name, lambda: self.visible_windows() - before)
        self.key(*(["Down"] * downs), "Return")
        self.wait_for("the %s list to close" % name, lambda: not (self.visible_windows() - before))

    def choose_by_typing(self, name, text):
        """Clicks into an editable list, replaces its text by typing and presses Return."""
        self.click(name)
        self.key("ctrl+a")
        self.xdotool("type", "--delay", "30", text)
        self.key("Return")
        # The narrowed list may still be open: Escape closes it, the choice stays.
        time.sleep(0.3)
        self.key("Escape")

    def close_message_box(self, box):
        self.xdotool("windowfocus", "--sync", box)
        self.key("Return")
        self.wait_for("the message box to close", lambda: not self.windows_named(MESSAGE_CAPTION))

    def wait_until_ready(self, screenshot=None):
        """Waits until the operation buttons take clicks again.

        Program with no FLASH file named answers with the "提示" box only when
        the button is enabled, so clicking it until the box appears tells that
        the last run has ended and its end has been handled, read-back included.
        A click while the box is up goes nowhere (the box is modal).
        """
        deadline = time.monotonic() + GUARD_SECONDS
        while True:
            self.click("btnProgram")
            probe_end = time.monotonic() + 2
            while time.monotonic() < probe_end:
                self.check_alive()
                found = self.windows_named(MESSAGE_CAPTION)
                if found:
                    if screenshot:
                        self.screenshot(screenshot)
                    self.close_message_box(sorted(found)[0])
                    return
                time.sleep(POLL_SECONDS)
            if time.monotonic() > deadline:
                raise SessionError("the buttons did not come back; windows now: %s" % self.window_names())

    def log_entries(self):
        """Argument lists of the avrdude runs so far, the version, programmer and part probes ("-?", "-c ?", "-p */St") left out."""
        entries, current = [], []
        if not os.path.exists(self.log_path):
            return entries
        with open(self.log_path) as f:
            for line in f.read().splitlines():
                if line == "END":
                    if current not in (["-?"], ["-c", "?"], ["-p", "*/St"], ["-v", "-p", "?"]):
                        entries.append(current)
                    current = []
                elif line.startswith("ARG "):
                    current.append(line[4:])
        return entries

    def wait_for_runs(self, count):
        return self.wait_for("avrdude run %d" % count, lambda: len(self.log_entries()) >= count)

    # -- checks -------------------------------------------------------------

    def readback_files(self):
        names = ["lowbyte.hex", "highbyte.hex", "extbyte.hex", "lockbyte.hex"]
        return [n for n in names if os.path.exists(os.path.join(self.bin, n))]

    def expect_args(self, entry, expected, what):
        if entry != expected:
            raise SessionError("%s: avrdude got\n  %s\nexpected\n  %s" % (what, entry, expected))

    def base_args(self):
        # LPT1 is the first parallel port device on Linux.
        return ["-p", "m88", "-c", "pony-stk200", "-P", "/dev/parport0"]

    def fuse_write_args(self, low, high, ext, lock):
        return self.base_args() + [
            "-U", "lfuse:w:0x%02X:m" % low, "-U", "hfuse:w:0x%02X:m" % high,
            "-U", "efuse:w:0x%02X:m" % ext, "-U", "lock:w:0x%02X:m" % lock]

    def fuse_read_pieces(self):
        return ["-U", "lfuse:r:%s:d" % os.path.join(self.bin, "lowbyte.hex"),
                "-U", "hfuse:r:%s:d" % os.path.join(self.bin, "highbyte.hex"),
                "-U", "efuse:r:%s:d" % os.path.join(self.bin, "extbyte.hex"),
                "-U", "lock:r:%s:d" % os.path.join(self.bin, "lockbyte.hex")]

    def fuse_write(self, run, expected, what):
        self.click("sbnWrite")
        self.wait_for_runs(run)
        self.expect_args(self.log_entries()[run - 1], expected, what)
        self.wait_until_ready()

    def answer_question(self, keys, screenshot=None):
        """Waits for the question before a risky write and answers it with keys."""
        found = self.wait_for("the question before writing", lambda: self.windows_named(QUESTION_CAPTION))
        if screenshot:
            self.screenshot(screenshot)
        self.xdotool("windowfocus", "--sync", sorted(found)[0])
        self.key(*keys)
        self.wait_for("the question to close", lambda: not self.windows_named(QUESTION_CAPTION))

    # -- the session ----------------------------------------------------------

    def run(self):
        self.make_app_folder()
        self.start_xvfb()
        self.start_qelta()
        self.open_window()
        self.screenshot("01-start")
        # The window class is the reverse-DNS name of the menu entry, in every language.
        classed = self.xdotool("search", "--class", "^%s$" % re.escape(APP_ID), check=False).split()
        if self.window not in classed:
            raise SessionError("the window's class is not %s" % APP_ID)

        # ATmega8 is selected at first start; typing narrows the device list, Return takes the chip typed.
        self.choose_by_typing("cbMCU", "ATmega88")
        # The ATmega88's factory defaults (extended bits it lacks count as 0).
        self.fuse_write(1, self.fuse_write_args(0x62, 0xDF, 0x01, 0x3F), "fuse write with the defaults")

        # Program CKOUT, unprogram CKDIV8, one box there and back, EESAVE,
        # BOOTRST and LB1; SPIEN is locked and keeps its tick.
        for box in ["ckbLow6", "ckbLow7", "ckbLow1", "ckbLow1", "ckbHigh3", "ckbHigh5", "ckbExt0", "ckbLock0"]:
            self.click(box)
        self.screenshot("02-ticked")
        # LB1 locks FLASH and EEPROM against programming: the program asks first, No being the
        # default. Escape answers No and nothing runs.
        self.click("sbnWrite")
        self.answer_question(["Escape"], screenshot="02-question")
        self.wait_until_ready()
        if len(self.log_entries()) != 1:
            raise SessionError("avrdude ran after the question was answered No: %s" % self.log_entries()[1:])
        # Again, answered Yes (Tab from No to Yes, then Space): the bytes as shown are written.
        self.click("sbnWrite")
        self.answer_question(["Tab", "space"])
        self.wait_for_runs(2)
        self.expect_args(self.log_entries()[1], self.fuse_write_args(0xA2, 0xD7, 0x00, 0x3E),
                         "fuse write after ticking")
        self.wait_until_ready()

        # Fuse read: the device answers with other bytes; a write then shows the boxes took them.
        self.click("sbnRead")
        self.wait_for_runs(3)
        self.expect_args(self.log_entries()[2], self.base_args() + self.fuse_read_pieces(), "fuse read")
        self.wait_until_ready(screenshot="03-message-box")
        self.screenshot("04-after-read")
        if self.readback_files():
            raise SessionError("read-back files left after the fuse read: %s" % self.readback_files())
        # The chip said lock mode 3 itself: writing it back asks nothing.
        after_read = self.fuse_write_args(0xE2, 0xD5, 0x04, 0x0C)
        self.fuse_write(4, after_read, "fuse write after the fuse read")

        # A long read, stopped by the user: none of the read-back files avrdude
        # wrote before it was stopped is applied (they are removed all the
        # same), so the ticks made before it stay.
        marker = os.path.join(self.work, "long-run-started")
        self.set_script("err Reading | ################\\r\ntouch %s\nhang\n" % marker)
        self.click("ckbLow0")
        self.click("ckbHigh4")
        self.click("btnRead")
        self.wait_for("the long run to start", lambda: os.path.exists(marker))
        self.set_script("err avrdude done.  Thank you.\\n\n")
        # The operation buttons are locked meanwhile: this click starts nothing.
        self.click("sbnWrite")
        self.screenshot("05-running")
        running = self.avrdude_pids()
        if not running:
            raise SessionError("no avrdude running during the long run")
        self.click("btnStop")
        self.wait_for("avrdude to be stopped", lambda: not self.avrdude_pids())
        self.wait_until_ready()
        entries = self.log_entries()
        self.expect_args(entries[4], self.base_args()
                         + ["-U", "flash:r:%s:i" % os.path.join(self.bin, "flash.hex")] + self.fuse_read_pieces(),
                         "read")
        if self.readback_files():
            raise SessionError("read-back files left after the stopped read: %s" % self.readback_files())
        if not os.path.exists(os.path.join(self.bin, "flash.hex")):
            raise SessionError("the flash image read was not kept in bin/")
        # Taking the two ticks back gives the bytes of the last read that ended well.
        self.click("ckbLow0")
        self.click("ckbHigh4")
        self.fuse_write(6, after_read, "fuse write after the stopped read")
        self.screenshot("06-before-close")

        self.click("btnExit")
        try:
            code = self.qelta.wait(GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            raise SessionError("the window did not close with Exit")
        if code != 0:
            raise SessionError("qelta ended with %d; its stderr:\n%s" % (code, self.stderr_text()))

        # Nothing ran beyond the six operations; no fuse write carried "-u" (avrdude 7.1).
        entries = self.log_entries()
        if len(entries) != 6:
            raise SessionError("expected 6 avrdude runs, got %d:\n%s" % (len(entries), "\n".join(map(str, entries))))
        if any("-u" in entry for entry in entries):
            raise SessionError("-u passed to avrdude 7.1")

        if not os.path.exists(self.status_marker):
            raise SessionError("the driver status script did not run at start")

        config = os.path.join(self.app, "config.ini")
        if not os.path.exists(config):
            raise SessionError("config.ini was not written at close")
        with open(config) as f:
            lines = [line.strip() for line in f.read().splitlines() if line.strip()]
        expected = ["[System]", "programmer=0", "port=0", "mcu=5", "flash=", "eeprom=", "part=m88",
                    "adapter=pony-stk200"]
        if lines != expected:
            raise SessionError("config.ini holds %s, expected %s" % (lines, expected))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qelta", required=True)
    parser.add_argument("--fake-avrdude", required=True)
    parser.add_argument("--part-dir", required=True)
    parser.add_argument("--install-script", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--xvfb", default="Xvfb")
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--import-tool", default="")
    args = parser.parse_args()

    session = Session(args)
    failure = None
    try:
        session.run()
    except (SessionError, OSError, subprocess.SubprocessError) as error:
        failure = error
        try:
            session.screenshot("99-failure")
        except Exception:
            pass
    finally:
        session.cleanup()
    for path in session.screenshots:
        print("screenshot:", path)
    if failure is not None:
        print("FAILED:", failure)
        return 1
    print("user session passed; work folder:", session.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
