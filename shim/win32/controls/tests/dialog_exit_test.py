#!/usr/bin/env python3
"""The dialog fixture run many times on one private Xvfb, as a user runs it: no test
socket, keys typed into the dialog and Enter pressed without waiting, then the
program ends. Every run must end on its own with main's exit status (0) after
writing the typed answer, and the display thread must be gone before the exit
handlers run; a crash while the program ends shows as a signal, a hang as no end.
Every other run a client asks the test socket for the window list and screen
captures without pause until the program ends: the socket's thread must be stopped
before the libraries go, a command it was answering answered in full. Also the X
server going while the dialog shows, and its window destroyed by another client.
Every wait has a bound. Without Xvfb or
xdotool the test is skipped (77)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Xvfb, check, connect_local, summary, wait_for  # noqa: E402

FIXTURE, TMP = sys.argv[1], sys.argv[2]
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 50


def focus_dialog(srv):
    ids = srv.search("--onlyvisible", "--name", "^Test dialog$")
    return bool(ids) and subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], env=srv.env,
                                        stderr=subprocess.DEVNULL, timeout=30).returncode == 0


class SocketClient(threading.Thread):
    """Asks the fixture's test socket, one command after the other, until it closes.
    problems: answers cut short or not as the command gives them."""

    def __init__(self, path, workdir):
        super().__init__(daemon=True)
        self.path, self.shot = path, os.path.join(workdir, "screen.png")
        self.answered, self.problems = 0, []

    def connect(self):
        conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        conn.settimeout(30)
        if os.path.exists(self.path):
            try:
                connect_local(conn, self.path)
                return conn
            except OSError:
                pass
        conn.close()
        return None

    def run(self):
        conn = wait_for(self.connect, "the test socket")
        try:
            buf = b""
            k = 0
            while True:
                k += 1
                cmd, last = ("windows", b"end") if k % 4 else ("save screen " + self.shot, None)
                conn.sendall((cmd + "\n").encode())
                while True:
                    while b"\n" not in buf:
                        chunk = conn.recv(4096)
                        if not chunk:
                            if buf:
                                self.problems.append("cut short: %r" % buf[-100:])
                            return
                        buf += chunk
                    line, buf = buf.split(b"\n", 1)
                    if last is None:
                        if line != b"ok":
                            self.problems.append("%s: %r" % (cmd, line))
                        break
                    if line == last:
                        break
                self.answered += 1
        except (BrokenPipeError, ConnectionResetError):
            return   # the program gone between two commands
        except OSError as e:
            self.problems.append(str(e))
        finally:
            conn.close()


def one_run(srv, workdir, with_socket):
    """The fixture's exit status (None: it did not end), its output lines and the
    socket client (None without one)."""
    # The server takes the last run's windows down after that program has gone.
    wait_for(lambda: not srv.search("--name", "^Test dialog$"), "the last run's dialog gone from the server")
    env = dict(os.environ, DISPLAY=srv.display, MVL_WIN32_RUNTIME=os.path.join(workdir, "runtime"))
    env.pop("MVL_TEST_SOCKET", None)
    client = None
    if with_socket:
        env["MVL_TEST_SOCKET"] = os.path.join(workdir, "test.sock")
        client = SocketClient(env["MVL_TEST_SOCKET"], workdir)
    out_path = os.path.join(workdir, "fixture.out")
    with open(out_path, "w") as out:
        proc = subprocess.Popen([FIXTURE], env=env, stdout=out, stderr=subprocess.STDOUT)
    if client:
        client.start()
    try:
        # The X keyboard focus to the dialog, as a window manager would give it; its
        # edit box has the dialog's focus, the text selected. SDL may replace the X
        # window it first maps (to draw through GL): the focus goes to the one there.
        wait_for(lambda: focus_dialog(srv), "the dialog mapped and given the X focus")
        srv.xdo("key", "--delay", "20", "1", "2", "Return")
        try:
            status = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            status = None
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=30)
    if client:
        client.join(timeout=30)
    with open(out_path) as f:
        return status, f.read().splitlines(), client


def server_gone(workdir):
    """The X server going while the dialog shows: Xlib ends the program from the
    display thread with status 1, as it ends any X program, not with an abort."""
    srv = Xvfb()
    try:
        env = dict(os.environ, DISPLAY=srv.display, MVL_WIN32_RUNTIME=os.path.join(workdir, "runtime"))
        env.pop("MVL_TEST_SOCKET", None)
        out_path = os.path.join(workdir, "fixture.out")
        with open(out_path, "w") as out:
            proc = subprocess.Popen([FIXTURE], env=env, stdout=out, stderr=subprocess.STDOUT)
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^Test dialog$"), "the dialog mapped")
    finally:
        srv.stop()
    try:
        status = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = proc.wait(timeout=30)
    with open(out_path) as f:
        text = f.read()
    check(status == 1 and "terminate called" not in text, "with the server gone: status %s, %r" % (status, text[-200:]))



def sock_command(path, line):
    """One test-socket command's answer; "gone" when the program is no longer there."""
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    conn.settimeout(30)
    try:
        connect_local(conn, path)
        conn.sendall((line + "\n").encode())
        return conn.makefile().readline().rstrip("\n") or "gone"
    except OSError:
        return "gone"
    finally:
        conn.close()


def window_destroyed(workdir):
    """Another X client destroys the dialog's window (X lets any client do so): the
    program's next requests on it fail with an X error, which must not end it. Keys
    through the test socket then fill in the dialog and Enter ends it with main's
    status."""
    import ctypes
    import ctypes.util
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    with Xvfb() as srv:
        sock = os.path.join(workdir, "test.sock")
        env = dict(os.environ, DISPLAY=srv.display, MVL_WIN32_RUNTIME=os.path.join(workdir, "runtime"),
                   MVL_TEST_SOCKET=sock)
        out_path = os.path.join(workdir, "fixture.out")
        with open(out_path, "w") as out:
            proc = subprocess.Popen([FIXTURE], env=env, stdout=out, stderr=subprocess.STDOUT)
        try:
            ids = wait_for(lambda: srv.search("--onlyvisible", "--name", "^Test dialog$"), "the dialog mapped")
            wait_for(lambda: os.path.exists(sock), "the test socket")
            d = x11.XOpenDisplay(srv.display.encode())
            check(bool(d), "no connection to the X server")
            for w in ids:
                x11.XDestroyWindow(d, int(w))
            x11.XSync(d, 0)
            x11.XCloseDisplay(d)
            for vk in (0x31, 0x32, 0x0D):   # "1", "2", Enter
                for direction in ("down", "up"):
                    answer = sock_command(sock, "key %d %s" % (vk, direction)) if proc.poll() is None else "gone"
                    if answer != "ok":
                        break
            try:
                status = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                status = None
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait(timeout=30)
    with open(out_path) as f:
        text = f.read()
    check(status == 0 and "result 1 text=12" in text,
          "with the dialog's window destroyed by another client: status %s, %r" % (status, text[-300:]))

def main():
    missing = [p for p in ("Xvfb", "xdotool") if shutil.which(p) is None]
    if missing:
        print("skipped: %s not installed" % " and ".join(missing))
        return 77
    os.makedirs(TMP, exist_ok=True)
    server_gone(tempfile.mkdtemp(prefix="dialog-exit-gone-", dir=TMP))
    window_destroyed(tempfile.mkdtemp(prefix="dialog-exit-destroyed-", dir=TMP))
    with Xvfb() as srv:
        for k in range(RUNS):
            workdir = tempfile.mkdtemp(prefix="dialog-exit-%d-" % k, dir=TMP)
            status, lines, client = one_run(srv, workdir, k % 2 == 1)
            results = [l for l in lines if l.startswith("result ")]
            # A library's exit handler made while the program ran finds the display gone.
            ok = check("display at exit stopped" in lines,
                       "run %d: %s (%s)" % (k, [l for l in lines if l.startswith("display")], workdir))
            ok = check(status == 0, "run %d: exit status %s (%s)" % (k, status, workdir)) and ok
            ok = check(results == ["result 1 text=12 radio=2 check=0 combo=C"],
                       "run %d: result %r (%s)" % (k, results, workdir)) and ok
            if client:
                ok = check(not client.is_alive() and not client.problems and client.answered > 0,
                           "run %d: socket client: %d answered, %s (%s)"
                           % (k, client.answered, client.problems, workdir)) and ok
            if ok:
                subprocess.run(["rm", "-rf", workdir], check=False)
    return summary()


sys.exit(main())
