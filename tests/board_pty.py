"""The booted board with its console on a pseudo-terminal, as a technician's terminal
would be: lines typed at the console and the text it printed since, waited for with
bounded waits.

    board = BoardPty(rtboard_command, env)
    board.expect("-> ")              # the shell's prompt
    text = board.shell("i")           # a shell line and what it printed up to the next prompt
    board.send("rsiMonitor")          # a line typed; no wait
    text = board.expect("==> ")       # everything printed up to and including the text
    board.close()                     # Ctrl-D, then the board's exit status
"""
import os
import pty
import select
import subprocess
import termios
import time


class BoardPtyError(Exception):
    pass


class BoardPty:
    def __init__(self, command, env, log_path, timeout=120.0):
        self.timeout = timeout
        master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        # No echo: the transcript holds what the board printed, not the typed lines.
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     close_fds=True, start_new_session=True)
        os.close(slave)
        self.master = master
        self.pending = ""
        self.marks = 0
        self.log = open(log_path, "w", encoding="latin-1")

    def _read(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        ready, _, _ = select.select([self.master], [], [], min(remaining, 1.0))
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            raise BoardPtyError("the board closed its console")
        text = data.decode("latin-1").replace("\r\n", "\n")
        self.log.write(text)
        self.log.flush()
        self.pending += text
        return True

    def expect(self, marker, timeout=None):
        """Everything printed up to and including marker (then dropped from the input)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while marker not in self.pending:
            if not self._read(deadline):
                raise BoardPtyError("no %r within %.0f s; printed since the last wait:\n%s"
                                    % (marker, timeout or self.timeout, self.pending[-4000:]))
        head, _, tail = self.pending.partition(marker)
        self.pending = tail
        return head + marker

    def expect_any(self, markers, timeout=None):
        """Everything printed up to the first of the markers to appear, that marker included."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            found = [(self.pending.find(m), m) for m in markers if m in self.pending]
            if found:
                at, marker = min(found)
                head = self.pending[:at + len(marker)]
                self.pending = self.pending[at + len(marker):]
                return head
            if not self._read(deadline):
                raise BoardPtyError("none of %r within %.0f s; printed since the last wait:\n%s"
                                    % (markers, timeout or self.timeout, self.pending[-4000:]))

    def send(self, line):
        self.log.write("<<typed: %s>>\n" % line)
        os.write(self.master, (line + "\n").encode("latin-1"))

    def shell(self, line, timeout=None):
        """A shell command at the prompt; what it printed. A number of its own follows
        the line: once the shell printed that number's value, the line has been
        answered (the start-up script's transcript and earlier answers are never taken
        for it)."""
        self.marks += 1
        mark = 700000000 + self.marks
        self.send(line)
        self.send(str(mark))
        answer = self.expect("value = %d = " % mark, timeout)
        self.expect("\n-> ", timeout)
        return answer[:answer.rfind("\n-> ") + 1] if "\n-> " in answer else answer

    def wait_shell(self, line, wanted, timeout=None):
        """Repeats a shell command until its answer holds wanted."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            answer = self.shell(line)
            if wanted in answer:
                return answer
            if time.monotonic() > deadline:
                raise BoardPtyError("%r never answered %r; last answer:\n%s" % (line, wanted, answer))
            self.pump(0.2)

    def pump(self, seconds):
        """Reads what the board prints for that long (so that it never blocks on a full
        terminal) and keeps it for the next wait."""
        deadline = time.monotonic() + seconds
        while self._read(deadline):
            pass

    def run(self, command, env, timeout=None):
        """Runs a program while reading the console; its completed process."""
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
        deadline = time.monotonic() + (timeout or self.timeout)
        while proc.poll() is None:
            if time.monotonic() > deadline:
                proc.kill()
                proc.wait()
                raise BoardPtyError("%s did not end within %.0f s" % (command, timeout or self.timeout))
            self.pump(0.1)
        return subprocess.CompletedProcess(command, proc.returncode, proc.stdout.read(), "")

    def close(self, timeout=None):
        """Ctrl-D at the prompt; the board's exit status."""
        os.write(self.master, b"\x04")
        try:
            status = self.proc.wait(timeout or self.timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise BoardPtyError("the board did not end after Ctrl-D")
        self._drain()
        os.close(self.master)
        self.log.close()
        return status

    def _drain(self):
        while True:
            ready, _, _ = select.select([self.master], [], [], 0)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.log.write(data.decode("latin-1"))

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
