#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program used by an ordinary account.

Installs the build into a temporary prefix (cmake --install), puts a fake
avrdude in place of the installed bin/avrdude link, and starts the program as
the unprivileged user "nobody" with a home folder of its own, on a private
Xvfb display, through the Exec line of the installed menu entry.

With --installed PREFIX it uses a copy installed there already (the Debian
package in /usr, say) and changes nothing in it: the fake avrdude is named in
the user's config.ini (avrdude=) instead. --user picks the account, root
included: an installed copy keeps root's files in root's home just the same. There it does
a fuse read, a fuse write (which shows the bytes read back reached the bit
boxes), a read and Exit, with real pointer events (xdotool). Then it checks
that the read-back was applied and its files deleted, that the images of the
read are in that user's data folder and config.ini in that user's
configuration folder, that Exit showed nothing, and that the installed tree is
byte for byte what was installed.

Needs root (to switch to the other user; exits with 77, "skipped", otherwise),
setpriv, Xvfb, xdotool and Python 3. Screenshots are saved in the work folder
when ImageMagick's import is given.
"""

import argparse
import hashlib
import os
import pwd
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import user_session  # noqa: E402  (the window's places and the xdotool driver)
from user_session import SessionError  # noqa: E402

SKIP = 77
DEFAULT_USER = "nobody"
ERROR_BOX_CAPTION = "AVR烧写软件"


def tree(root):
    """Every entry below root: its type and mode, and its content digest or link target."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                what = "-> " + os.readlink(path)
            elif stat.S_ISDIR(info.st_mode):
                what = "dir"
            else:
                with open(path, "rb") as f:
                    what = hashlib.sha256(f.read()).hexdigest()
            entries[os.path.relpath(path, root)] = (stat.filemode(info.st_mode), info.st_uid, what)
    return entries


def desktop_exec(desktop_file):
    with open(desktop_file, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                return shlex.split(line[len("Exec="):].strip())
    raise SessionError("no Exec line in " + desktop_file)


class InstalledSession(user_session.Session):
    def __init__(self, args):
        super().__init__(args)
        self.user_name = args.user
        self.user = pwd.getpwnam(args.user)
        self.top = tempfile.mkdtemp(prefix="qelta-installed-")
        os.chmod(self.top, 0o755)
        self.prefix = args.installed or os.path.join(self.top, "prefix")
        self.app = os.path.join(self.prefix, "lib", "qelta")
        self.bin = os.path.join(self.app, "bin")
        # The user's home and the session's own files belong to that user.
        self.home = os.path.join(self.top, "home")
        self.work = os.path.join(self.top, "work")
        self.log_path = os.path.join(self.work, "avrdude.log")
        self.script_path = os.path.join(self.work, "avrdude.script")
        self.qelta_stderr = os.path.join(self.work, "qelta.stderr")
        self.fuses = {"lfuse": 228, "hfuse": 209, "efuse": 249, "lock": 60}
        # Screenshots stay in the build tree; everything else goes with the temporary folder.
        self.shots = os.path.abspath(args.work_dir)

    def screenshot(self, name):
        if not self.args.import_tool:
            return
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        subprocess.run([self.args.import_tool, "-window", "root", path],
                       env=dict(os.environ, DISPLAY=self.display), check=True, timeout=user_session.GUARD_SECONDS)
        self.screenshots.append(path)

    def installed_trees(self):
        """What the check compares: the whole temporary prefix, or the program's own folders in one shared with others."""
        if not self.args.installed:
            return tree(self.prefix)
        return {folder: tree(os.path.join(self.prefix, folder)) for folder in ("lib/qelta", "share/qelta")}

    def make_app_folder(self):
        for folder in (self.home, self.work):
            os.makedirs(folder, mode=0o700)
            os.chown(folder, self.user.pw_uid, self.user.pw_gid)
        self.avrdude_setting = None
        if self.args.installed:
            # The installed copy stays as it is: the user's config.ini names the fake.
            fake = os.path.join(self.work, "avrdude")
            shutil.copy2(self.args.fake_avrdude, fake)
            os.chmod(fake, 0o755)
            self.avrdude_setting = "avrdude=" + fake
            config_dir = self.user_file(".config", "qelta")
            os.makedirs(config_dir)
            with open(os.path.join(config_dir, "config.ini"), "w") as f:
                f.write("[System]\n%s\n" % self.avrdude_setting)
            for path in (self.user_file(".config"), config_dir, os.path.join(config_dir, "config.ini")):
                os.chown(path, self.user.pw_uid, self.user.pw_gid)
        else:
            subprocess.run([self.args.cmake, "--install", self.args.build_dir, "--prefix", self.prefix],
                           check=True, stdout=subprocess.DEVNULL)
            os.remove(os.path.join(self.bin, "avrdude"))
            shutil.copy2(self.args.fake_avrdude, os.path.join(self.bin, "avrdude"))
            os.chmod(os.path.join(self.bin, "avrdude"), 0o755)
        self.set_script("err avrdude done.  Thank you.\\n\n")
        os.chown(self.script_path, self.user.pw_uid, self.user.pw_gid)
        self.installed = self.installed_trees()

    def start_qelta(self):
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.chown(runtime, self.user.pw_uid, self.user.pw_gid)
        env = {
            "PATH": os.path.join(self.prefix, "bin") + ":/usr/bin:/bin",
            "HOME": self.home,
            "USER": self.user_name,
            "LOGNAME": self.user_name,
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "FAKE_AVRDUDE_LOG": self.log_path,
            "FAKE_AVRDUDE_SCRIPT": self.script_path,
            "FAKE_AVRDUDE_FUSES": ",".join("%s=%d" % item for item in self.fuses.items()),
        }
        command = desktop_exec(os.path.join(self.prefix, "share", "applications", user_session.APP_ID + ".desktop"))
        with open(self.qelta_stderr, "w") as stderr:
            os.chown(self.qelta_stderr, self.user.pw_uid, self.user.pw_gid)
            self.qelta = subprocess.Popen(
                [self.args.setpriv, "--reuid", str(self.user.pw_uid), "--regid", str(self.user.pw_gid),
                 "--clear-groups", "--"] + command,
                cwd=self.home, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                start_new_session=True)

    def user_file(self, *parts):
        return os.path.join(self.home, *parts)

    def run(self):
        self.make_app_folder()
        self.start_xvfb()
        self.start_qelta()
        self.open_window()
        self.screenshot("01-installed-start")

        # Fuse read (ATmega8 at first start: low, high, lock), then a fuse
        # write, which passes on what the boxes now hold.
        data = self.user_file(".local", "share", "qelta")
        self.click("sbnRead")
        self.wait_for_runs(1)
        pieces = []
        for memory, name in (("lfuse", "lowbyte.hex"), ("hfuse", "highbyte.hex"), ("lock", "lockbyte.hex")):
            pieces += ["-U", "%s:r:%s:d" % (memory, os.path.join(data, name))]
        base = ["-p", "m8", "-c", "pony-stk200", "-P", "/dev/parport0"]
        self.expect_args(self.log_entries()[0], base + pieces, "fuse read")
        self.wait_until_ready()
        left = [n for n in os.listdir(data) if n.endswith("byte.hex")]
        if left:
            raise SessionError("read-back files left in %s: %s" % (data, left))
        self.click("sbnWrite")
        self.wait_for_runs(2)
        self.expect_args(self.log_entries()[1], base + [
            "-U", "lfuse:w:0xE4:m", "-U", "hfuse:w:0xD1:m", "-U", "lock:w:0x3C:m"],
            "fuse write after the fuse read")
        self.wait_until_ready()

        # Read: the images land in the user's data folder.
        self.click("btnRead")
        self.wait_for_runs(3)
        self.wait_until_ready()
        if self.log_entries()[2][len(base):len(base) + 2] != ["-U", "flash:r:%s:i" % os.path.join(data, "flash.hex")]:
            raise SessionError("read: avrdude got %s" % self.log_entries()[2])
        flash = os.path.join(data, "flash.hex")
        if not os.path.isfile(flash) or os.stat(flash).st_uid != self.user.pw_uid:
            raise SessionError("the image of the read is not the user's %s" % flash)
        self.screenshot("02-installed-after-read")

        # Exit asks nothing and shows no error.
        if self.windows_named(ERROR_BOX_CAPTION):
            raise SessionError("an error box is open: %s" % self.window_names())
        self.click("btnExit")
        try:
            code = self.qelta.wait(user_session.GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            raise SessionError("Exit did not end the program; windows now: %s" % self.window_names())
        if code != 0:
            raise SessionError("qelta ended with %d; its stderr:\n%s" % (code, self.stderr_text()))

        config = self.user_file(".config", "qelta", "config.ini")
        if not os.path.isfile(config) or os.stat(config).st_uid != self.user.pw_uid:
            raise SessionError("config.ini is not in the user's configuration folder")
        with open(config) as f:
            lines = [line.strip() for line in f if line.strip()]
        expected = ["[System]"] + ([self.avrdude_setting] if self.avrdude_setting else []) + [
            "programmer=0", "port=0", "mcu=0", "flash=", "eeprom=", "part=m8",
            "adapter=pony-stk200"]
        if lines != expected:
            raise SessionError("config.ini holds %s" % lines)
        if self.installed_trees() != self.installed:
            raise SessionError("the installed tree changed")

    def cleanup(self):
        super().cleanup()
        if not self.args.keep:
            shutil.rmtree(self.top, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", help="the build to install (without --installed)")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--installed", help="use the copy installed in this prefix (e.g. /usr) instead")
    parser.add_argument("--user", default=DEFAULT_USER, help="the account to run it as (default: %(default)s)")
    parser.add_argument("--fake-avrdude", required=True)
    parser.add_argument("--work-dir", required=True, help="where screenshots are kept")
    parser.add_argument("--xvfb", default="Xvfb")
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--setpriv", default="setpriv")
    parser.add_argument("--import-tool", default="")
    parser.add_argument("--keep", action="store_true", help="keep the temporary prefix, home and screenshots")
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("SKIP: starting the program as another user needs root")
        return SKIP
    missing = [tool for tool in (args.xvfb, args.xdotool, args.setpriv) if not shutil.which(tool)]
    if missing:
        print("SKIP: missing %s" % ", ".join(missing))
        return SKIP
    if not args.installed and not args.build_dir:
        parser.error("--build-dir or --installed is needed")
    try:
        pwd.getpwnam(args.user)
    except KeyError:
        print("SKIP: no user %s" % args.user)
        return SKIP

    session = InstalledSession(args)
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
        args.keep = args.keep or failure is not None
        session.cleanup()
    for path in session.screenshots:
        print("screenshot:", path)
    if failure is not None:
        print("FAILED:", failure, "(kept: %s)" % session.top)
        return 1
    print("installed session passed as %s" % args.user)
    return 0


if __name__ == "__main__":
    sys.exit(main())
