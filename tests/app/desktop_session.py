# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""A private X display with a D-Bus session and an accessibility bus, for driving the built
program as a user would: read its window through AT-SPI, type with xdotool, screenshot it.

One Desktop per Python process: the accessibility library keeps the bus it met first.
Every process started here is ended here, by the process group it was started in, so a
failing run leaves nothing behind. Run with Debian's /usr/bin/python3: pyatspi is its module.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Korvani"
WINDOW_SIZE = (1440, 840)
SCREEN = "1600x1000x24"
TOOLS = ("Xvfb", "dbus-daemon", "xdotool", "import", "convert")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    """A check that failed, with a message meant for the reader of the test log."""


def wait_for(what, predicate, timeout, interval=0.25):
    """Polls until predicate returns something true and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def run_script(run, usage, programs=1):
    """The command line of a test script: its arguments are the programs it needs (the one
    to start first), passed on to run; a Failure is printed and exits 1, a wrong call exits 2."""
    arguments = sys.argv[1:]
    if len(arguments) != programs:
        print(usage.strip().splitlines()[-1], file=sys.stderr)
        return 2
    for path in arguments:
        if not os.access(path, os.X_OK):
            print(f"not an executable program: {path}", file=sys.stderr)
            print(usage.strip().splitlines()[-1], file=sys.stderr)
            return 2
    try:
        run(*(os.path.abspath(path) for path in arguments))
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


def centre(tree, node):
    """The middle of a node on the screen."""
    box = node.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def click_centre(desktop, tree, node):
    """A real pointer click in the middle of a node."""
    x, y = centre(tree, node)
    desktop.xdotool("mousemove", str(x), str(y), "click", "1")


def type_tempo(desktop, tree, text):
    """Clicks into the editor's tempo field (its one editable field), selects what it holds
    and types `text` key by key; returns the field's node."""
    fields = [n for n in tree.find_all("text") if n.getState().contains(tree.pyatspi.STATE_EDITABLE)]
    if len(fields) != 1:
        raise Failure(f"expected one editable field (the tempo) in the editor, found {len(fields)}")
    click_centre(desktop, tree, fields[0])
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", "40", text)
    return fields[0]


def answer_file_dialog(desktop, tree, path, what, timeout=30, until_closed=True):
    """Waits for the program's file dialog (a showing top-level "dialog"), types `path` into
    its file-name field over whatever the field proposes, accepts it with Return and waits
    for the dialog to close. Returns the dialog's title and what its editable fields held
    before typing (a save dialog proposes a file name there)."""
    dialog = wait_for(what, lambda: tree.top_level(role="dialog"), timeout)[0]
    title = dialog.name
    # Qt gives the new dialog the keyboard focus; typing anywhere else would go astray.
    wait_for(f'keyboard focus on {what} "{title}"', lambda: desktop.focused_window_name() == title, timeout)
    editable = tree.pyatspi.STATE_EDITABLE
    proposed = [tree.text(n) for n in tree.nodes(dialog)
                if n.getRoleName() == "text" and n.getState().contains(editable)]
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", "5", path)

    def typed():
        return [n for n in tree.nodes(dialog) if n.getRoleName() == "text" and tree.text(n) == path]
    wait_for(f"the file-name field of {what} to read {path!r}", typed, timeout)
    desktop.xdotool("key", "Return")
    if not until_closed:
        return title, proposed
    # A completion popup may take the first Return; a second one then accepts the dialog.
    try:
        wait_for(f"{what} to close", lambda: not tree.top_level(role="dialog"), 10)
    except Failure:
        desktop.xdotool("key", "Return")
        wait_for(f"{what} to close after a second Return", lambda: not tree.top_level(role="dialog"), timeout)
    return title, proposed


def close_and_expect_clean_exit(desktop, program, timeout, one_window=True):
    """Closes the program's window as a window manager's close button does and expects the
    process to end within `timeout` seconds with status 0 and no sanitizer report. With
    `one_window`, exactly one visible window must be there to close. Returns the seconds from
    the close to the end."""
    windows = desktop.visible_windows(WINDOW_TITLE)
    if one_window and len(windows) != 1:
        raise Failure(f"expected one window {WINDOW_TITLE!r}, found {len(windows)}")
    closed = time.monotonic()
    if windows:
        desktop.close_window(windows[0])
    status = program.wait(timeout)
    if status is None:
        raise Failure(f"the program was still running {timeout} s after its window was closed")
    if status != 0:
        raise Failure(f"the program exited with {status} after its window was closed:\n{program.errors()}")
    if program.sanitizer_reports():
        raise Failure("the program's sanitizers reported:\n" + program.errors())
    return time.monotonic() - closed


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER.rsplit("/", 1)[-1])
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("pyatspi (python3-pyatspi, run with /usr/bin/python3)")
    return missing


def require_tools(extra=()):
    """Fails naming every tool the run needs and this machine lacks: the desktop's and `extra`."""
    missing = missing_tools() + [tool for tool in extra if shutil.which(tool) is None]
    if missing:
        raise Failure("missing tools (scripts/setup installs them): " + ", ".join(missing))


def _stop_group(process, grace=5.0):
    """Ends a process this module started together with whatever it spawned."""
    if process is None or process.poll() is not None and not _group_alive(process.pid):
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            if not _group_alive(process.pid):
                return
        except subprocess.TimeoutExpired:
            pass


def _reap_orphans(timeout=5.0):
    """Waits for the orphans handed to this process as their subreaper."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.05)


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except (ProcessLookupError, PermissionError):
        return False


class Program:
    """One launch of the program with its own runtime and configuration folders."""

    def __init__(self, desktop, executable, language, home, log_name, extra_env=None):
        self.desktop = desktop
        self.home = home
        self.stdout_path = os.path.join(desktop.folder, log_name + ".out")
        self.stderr_path = os.path.join(desktop.folder, log_name + ".err")
        env = desktop.program_environment(language, home)
        env.update(extra_env or {})
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([executable], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, start_new_session=True)
        desktop.processes.append(self.process)

    @property
    def pid(self):
        return self.process.pid

    def errors(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def sanitizer_reports(self):
        """Reports of AddressSanitizer or UndefinedBehaviorSanitizer in the program's output."""
        text = self.errors()
        return [line for line in text.splitlines()
                if "AddressSanitizer" in line or "runtime error:" in line or "LeakSanitizer" in line]

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


class Desktop:
    """Xvfb, a D-Bus session bus and the accessibility bus, in a temporary folder."""

    def __init__(self):
        # The bus launcher's own bus and registry outlive it for a moment when it is ended;
        # as their subreaper this process collects them instead of leaving zombies behind.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.folder = tempfile.mkdtemp(prefix="kvn-desktop-")
        self.processes = []
        self.display = None
        self.env = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _spawn(self, argv, env, **kwargs):
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start(self):
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.folder, "xvfb.log"), "wb")
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
                    os.environ.copy(), pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start: " + self._tail("xvfb.log"))
        self.display = ":" + number

        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "AT_SPI", "XDG_", "WAYLAND", "QT_"))}
        env.update(DISPLAY=self.display,
                   XDG_RUNTIME_DIR=self.private_folder("runtime"), XDG_CONFIG_HOME=self.private_folder("config"))
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"], env,
                          stdout=subprocess.PIPE, stderr=open(os.path.join(self.folder, "dbus.log"), "wb"))
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise Failure("dbus-daemon did not start: " + self._tail("dbus.log"))
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

        log = open(os.path.join(self.folder, "atspi.log"), "wb")
        self._spawn([BUS_LAUNCHER, "--launch-immediately"], env, stdout=log, stderr=log)
        # Everything in this process (Gio, pyatspi) talks to these buses from here on.
        os.environ.update(env)
        wait_for("the accessibility bus", self._accessibility_bus_address, 30)

    def _accessibility_bus_address(self):
        from gi.repository import Gio, GLib
        try:
            bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 2000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None

    def private_folder(self, name, parent=None):
        path = os.path.join(parent or self.folder, name)
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
        return path

    def program_environment(self, language, home):
        env = dict(self.env)
        env.update(LANGUAGE=language, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=home, TMPDIR=self.private_folder("tmp", home),
                   XDG_RUNTIME_DIR=self.private_folder("runtime", home),
                   XDG_CONFIG_HOME=self.private_folder("config", home),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # Qt, fontconfig and D-Bus keep allocations until exit; the leak report would drown
        # the program's own findings, and those are what fails a run.
        options = env.get("ASAN_OPTIONS", "")
        if "detect_leaks" not in options:
            env["ASAN_OPTIONS"] = ":".join(filter(None, [options, "detect_leaks=0"]))
        return env

    def launch(self, executable, language, home, log_name="program", extra_env=None):
        """Starts the program; extra_env adds to (or overrides) its environment, e.g. the
        sound server to play through."""
        return Program(self, executable, language, home, log_name, extra_env)

    def spawn(self, argv, env, log_name, stdout=None):
        """Starts a helper (a sound server, a recorder) that is ended with the desktop, newer
        helpers first. Its standard error, and its output unless stdout is given, go to
        log_name.log, which log_tail reads."""
        log = open(os.path.join(self.folder, log_name + ".log"), "wb")
        return self._spawn(argv, env, stdout=stdout if stdout is not None else log, stderr=log)

    def log_tail(self, log_name, lines=20):
        return self._tail(log_name + ".log", lines)

    def _tail(self, name, lines=20):
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                return "\n".join(f.read().decode(errors="replace").splitlines()[-lines:])
        except OSError:
            return "(no log)"

    def close(self):
        # Newest first: the program before the buses, the buses before the display.
        for process in reversed(self.processes):
            _stop_group(process)
        self.processes.clear()
        _reap_orphans()
        shutil.rmtree(self.folder, ignore_errors=True)

    # X side: xdotool and screenshots.

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=60)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def visible_windows(self, name):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{name}$", check=False)
        return [int(w) for w in out.split()]

    def focused_window_name(self):
        return self.xdotool("getwindowfocus", "getwindowname", check=False).strip()

    def screenshot(self, path, size=WINDOW_SIZE):
        """The top-left of the screen, where the window sits without a window manager."""
        raw = os.path.join(self.folder, "screen.png")
        subprocess.run(["import", "-window", "root", raw], env=self.env, check=True, timeout=60)
        subprocess.run(["convert", raw, "-crop", f"{size[0]}x{size[1]}+0+0", "+repage", "-strip",
                        "-define", "png:exclude-chunks=date,time", path], check=True, timeout=60)

    def close_window(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW to the window."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise Failure(f"cannot open display {self.display}")
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
            if not x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event)):
                raise Failure("sending WM_DELETE_WINDOW failed")
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)


class Accessibility:
    """The AT-SPI tree of one process. Without a GLib main loop the library's cache never
    hears of changes, so every read clears the cache of what it reads first."""

    def __init__(self, pid):
        import pyatspi
        from gi.repository import Atspi
        self.pyatspi = pyatspi
        self.atspi = Atspi
        self.pid = pid

    def _fresh(self, node):
        try:
            self.atspi.Accessible.clear_cache(node)
        except Exception:
            pass
        return node

    def application(self):
        desktop = self._fresh(self.pyatspi.Registry.getDesktop(0))
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return self._fresh(app)
            except Exception:
                continue
        return None

    def nodes(self, root=None, showing_only=True):
        """Every node under root (the application by default), depth first."""
        root = root if root is not None else self.application()
        if root is None:
            return
        stack = [root]
        while stack:
            node = stack.pop()
            try:
                self._fresh(node)
                if showing_only and node is not root and not self.is_showing(node):
                    continue
                yield node
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except Exception:
                continue
            stack.extend(child for child in reversed(children) if child is not None)

    def is_showing(self, node):
        return node.getState().contains(self.pyatspi.STATE_SHOWING)

    def find_all(self, role=None, name=None, root=None):
        return [n for n in self.nodes(root)
                if (role is None or n.getRoleName() == role) and (name is None or n.name == name)]

    def find(self, role=None, name=None, root=None):
        found = self.find_all(role, name, root)
        return found[0] if found else None

    def top_level(self, role=None, name=None):
        """The application's showing windows, optionally of one role or name."""
        app = self.application()
        if app is None:
            return []
        result = []
        for i in range(app.childCount):
            node = app.getChildAtIndex(i)
            if node is None:
                continue
            self._fresh(node)
            if self.is_showing(node) and (role is None or node.getRoleName() == role) \
                    and (name is None or node.name == name):
                result.append(node)
        return result

    def press(self, node):
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "click"):
                action.doAction(i)
                return
        action.doAction(0)

    def text(self, node):
        try:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        except NotImplementedError:
            return None
