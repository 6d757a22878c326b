# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""The update as a user meets it, against a local HTTPS server with a certificate and a
minisign key made here (the program is pointed at them through its test-build settings):

1. The program installed into a fresh prefix offers 1.2.0; "Jetzt aktualisieren" downloads
   and verifies the signed archive, switches `current`, and the new version starts while the
   old one ends. The new copy is the only one running, it removed the replaced version at its
   start, and it shows the offer again (it is the same build), which "Später" dismisses.
2. A server that takes 10 s to answer never holds the program: closing the window while the
   check waits ends the process at once, and the next launch starts normally.

Usage: /usr/bin/python3 e2e_update.py PATH/TO/BUILD PATH/TO/korvani
"""

import base64
import http.server
import json
import os
import ssl
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Accessibility, Desktop, Failure, WINDOW_TITLE, require_tools, run_script, wait_for  # noqa: E402
from e2e_window import label_texts, start_program, step  # noqa: E402

NEW_VERSION = "1.2.0"
INSTALLED_VERSION = "1.1.0"
TARGET = "linux-x86_64"
DIALOG_TITLE = "Update verfügbar"
DIALOG_TEXT = (f"Version {NEW_VERSION} ist verfügbar (installiert: {INSTALLED_VERSION}).\n\n"
               "Jetzt aktualisieren? Die App startet danach neu.")
ACCEPT = "Jetzt aktualisieren"
DECLINE = "Später"
TIMEOUT = 120
SLOW_ANSWER = 10.0
QUIT_LIMIT = 1.0


class UpdateServer:
    """HTTPS on 127.0.0.1 (an ephemeral port): the manifest and the archive, each only for the
    Accept header the updater must send (406 otherwise); every request is recorded."""

    def __init__(self, folder):
        self.cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", self.cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True, timeout=60)
        self.manifest, self.archive, self.delay = b"", b"", 0.0
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                accept = self.headers.get("Accept", "")
                server.requests.append((self.path, accept))
                if self.path == "/kvn/downloads/latest.json":
                    body, wanted, kind = server.manifest, "application/json", "application/json"
                    time.sleep(server.delay)
                elif self.path == "/update.tar.gz":
                    body, wanted, kind = server.archive, "application/octet-stream", "application/octet-stream"
                else:
                    self.send_error(404)
                    return
                if accept != wanted:
                    self.send_error(406)
                    return
                try:
                    self.send_response(200)
                    self.send_header("Content-Type", kind)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass  # the program went away while we waited; that is the point of test 2

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def minisign_key(folder):
    pub, sec = os.path.join(folder, "update.pub"), os.path.join(folder, "update.key")
    subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", sec], check=True, capture_output=True, timeout=60)
    with open(pub, "rb") as f:
        return base64.b64encode(f.read()).decode(), sec


def signed_archive(folder, program, secret):
    """The next version's tree (the same program, standing in for 1.2.0) as a signed .tar.gz."""
    archive = os.path.join(folder, "update.tar.gz")
    with tarfile.open(archive, "w:gz", compresslevel=1) as tar:
        tar.add(program, arcname="korvani")
    subprocess.run(["minisign", "-S", "-s", secret, "-m", archive, "-x", archive + ".minisig",
                    "-t", f"timestamp:0\tfile:update.tar.gz\tversion:{NEW_VERSION}"],
                   check=True, capture_output=True, timeout=120)
    with open(archive, "rb") as f, open(archive + ".minisig", "rb") as s:
        return f.read(), base64.b64encode(s.read()).decode()


def install(build, prefix):
    result = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True,
                            timeout=600)
    if result.returncode != 0:
        raise Failure(f"cmake --install failed:\n{result.stdout}{result.stderr}")


def processes_running(path):
    """The ids of processes whose program file is `path`."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == path:
                    found.append(int(pid))
            except OSError:
                continue
    return found


def dialog_text(tree, dialog):
    return "\n".join(label_texts(tree, dialog))


def wait_offer(tree, program_alive):
    def offered():
        program_alive()
        return tree.find(name=DIALOG_TITLE) if tree.application() is not None else None
    dialog = wait_for(f'the dialog "{DIALOG_TITLE}"', offered, TIMEOUT)
    shown = [n.name for n in tree.nodes(dialog)] + label_texts(tree, dialog)
    if DIALOG_TEXT not in shown:
        raise Failure(f"the dialog does not read {DIALOG_TEXT!r}: {shown}")
    for button in (ACCEPT, DECLINE):
        if tree.find("push button", button, root=dialog) is None:
            raise Failure(f'the dialog has no button "{button}": {shown}')
    return dialog


def install_and_restart(desktop, build, work, server, key):
    prefix = os.path.join(work, "prefix")
    install(build, prefix)
    root = os.path.join(prefix, "lib", "korvani")
    old_program = os.path.join(root, INSTALLED_VERSION, "korvani")
    new_program = os.path.join(root, NEW_VERSION, "korvani")
    home = desktop.private_folder("installed-user", work)

    step(f"start {os.path.relpath(os.path.join(prefix, 'bin', 'korvani'), work)} and accept the offer")
    first, tree = start_program(desktop, os.path.join(prefix, "bin", "korvani"), home, "installed",
                                server.environment(key))

    def alive():
        if first.process.poll() is not None:
            raise Failure(f"the program exited with {first.process.returncode} before the offer:\n{first.errors()}")
    dialog = wait_offer(tree, alive)
    if [p for p, _ in server.requests] != ["/kvn/downloads/latest.json"]:
        raise Failure(f"before the answer the server saw {server.requests}")
    tree.press(tree.find("push button", ACCEPT, root=dialog))

    step("the old copy ends, the new version starts from the switched tree")
    status = first.wait(TIMEOUT)
    if status is None:
        raise Failure(f"the old copy was still running {TIMEOUT} s after the update was accepted")
    if status != 0 or first.sanitizer_reports():
        raise Failure(f"the old copy exited with {status}:\n{first.errors()}")
    if ("/update.tar.gz", "application/octet-stream") not in server.requests:
        raise Failure(f"the archive was not downloaded: {server.requests}")
    current = os.readlink(os.path.join(root, "current"))
    if current != NEW_VERSION:
        raise Failure(f"current points at {current!r}, not {NEW_VERSION!r}")
    started = wait_for("the new version's process", lambda: processes_running(new_program), TIMEOUT)
    try:
        if len(started) != 1 or processes_running(old_program):
            raise Failure(f"expected one copy of the new version and none of the old: new {started}, "
                          f"old {processes_running(old_program)}")
        new_tree = Accessibility(started[0])
        wait_for(f'the new copy\'s window "{WINDOW_TITLE}"', lambda: new_tree.top_level(name=WINDOW_TITLE), TIMEOUT)
        wait_for(f"the replaced version {INSTALLED_VERSION} removed at the new copy's start",
                 lambda: not os.path.exists(os.path.join(root, INSTALLED_VERSION)), TIMEOUT)

        step('the same build offers 1.2.0 again: "Später" downloads nothing')
        downloads = sum(1 for p, _ in server.requests if p == "/update.tar.gz")
        again = wait_offer(new_tree, lambda: None)
        new_tree.press(new_tree.find("push button", DECLINE, root=again))
        wait_for("the offer to close", lambda: new_tree.find(name=DIALOG_TITLE) is None, 30)
        time.sleep(1)
        if sum(1 for p, _ in server.requests if p == "/update.tar.gz") != downloads:
            raise Failure(f'"{DECLINE}" still downloaded: {server.requests}')
        windows = desktop.visible_windows(WINDOW_TITLE)
        if len(windows) != 1:
            raise Failure(f"expected one window {WINDOW_TITLE!r} after the restart, found {len(windows)}")
        desktop.close_window(windows[0])
        wait_for("the new copy to exit when its window closes", lambda: not processes_running(new_program), 60)
    finally:
        for pid in processes_running(new_program):
            os.kill(pid, 9)


def quit_while_the_server_waits(desktop, executable, work, server, key):
    server.delay = SLOW_ANSWER
    server.requests.clear()
    home = desktop.private_folder("slow-user", work)
    step(f"start the program against a server that answers after {SLOW_ANSWER:.0f} s")
    program, tree = start_program(desktop, executable, home, "slow", server.environment(key))
    wait_for("the update check to reach the server", lambda: server.requests, 60)
    windows = desktop.visible_windows(WINDOW_TITLE)
    if len(windows) != 1:
        raise Failure(f"expected one window {WINDOW_TITLE!r}, found {len(windows)}")
    step("close the window while the check waits")
    closed = time.monotonic()
    desktop.close_window(windows[0])
    status = program.wait(SLOW_ANSWER)
    took = time.monotonic() - closed
    print(f"   the process ended {took:.2f} s after the window closed")
    if status is None:
        raise Failure(f"the program was still running {SLOW_ANSWER:.0f} s after its window closed")
    if status != 0 or program.sanitizer_reports():
        raise Failure(f"the program exited with {status}:\n{program.errors()}")
    if took > QUIT_LIMIT:
        raise Failure(f"the program took {took:.2f} s to end, more than {QUIT_LIMIT} s")

    step("the next launch starts normally")
    server.delay = 0.0
    again, tree = start_program(desktop, executable, home, "slow-again", server.environment(key))
    windows = desktop.visible_windows(WINDOW_TITLE)
    if len(windows) != 1:
        raise Failure(f"the next launch shows {len(windows)} windows {WINDOW_TITLE!r}")
    desktop.close_window(windows[0])
    if again.wait(60) is None:
        raise Failure("the next launch did not end when its window closed")


def run(build, executable):
    require_tools(("openssl", "minisign", "cmake"))
    with tempfile.TemporaryDirectory(prefix="kvn-update-") as work, Desktop() as desktop:
        public_key, secret = minisign_key(work)
        archive, signature = signed_archive(work, executable, secret)
        server = UpdateServer(work)
        server.archive = archive
        server.manifest = json.dumps({
            "version": NEW_VERSION, "notes": "test", "pub_date": "2026-12-15T00:00:00Z",
            "platforms": {TARGET: {"url": server.url("/update.tar.gz"), "signature": signature}}}).encode()

        def environment(key):
            return {"KORVANI_TEST_UPDATE_ENDPOINT": server.url("/kvn/downloads/latest.json"),
                    "KORVANI_TEST_UPDATE_PUBLIC_KEY": key, "KORVANI_TEST_UPDATE_CA_FILE": server.cert}
        server.environment = environment
        try:
            install_and_restart(desktop, build, work, server, public_key)
            quit_while_the_server_waits(desktop, executable, work, server, public_key)
        finally:
            server.close()
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__, programs=2))
