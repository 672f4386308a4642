#!/usr/bin/python3
"""What a controller sees of blocks, passwords and argument errors on the GPIB
port's socket: the exact bytes of each answer, terminator included, read over a
plain socket.

Usage: remote_door_client.py PORT
Prints "ok" lines and exits 0 when every row holds; "FAIL: ..." and 1 otherwise.
"""
import socket
import sys

ANSWER_WAIT_S = 5


class Port:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=ANSWER_WAIT_S)
        self.pending = b""

    def write(self, text):
        self.sock.sendall(text.encode("latin-1") + b"\n")

    def answer(self):
        """One response message: the bytes up to and including its final line feed."""
        while b"\n" not in self.pending:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("the port closed the connection")
            self.pending += chunk
        # A definite block may hold a line feed: skip over its data.
        data = self.pending
        i = 0
        while True:
            j = data.find(b"#", i)
            nl = data.find(b"\n", i)
            if j < 0 or (nl >= 0 and nl < j):
                break
            while len(data) < j + 2:
                data += self.sock.recv(4096)
            n = data[j + 1] - ord("0")
            if n <= 0:
                break
            while len(data) < j + 2 + n:
                data += self.sock.recv(4096)
            length = int(data[j + 2:j + 2 + n])
            while len(data) < j + 2 + n + length + 1:
                data += self.sock.recv(4096)
            i = j + 2 + n + length
        while b"\n" not in data[i:]:
            data += self.sock.recv(4096)
        end = data.index(b"\n", i) + 1
        self.pending = data[end:]
        return data[:end]

    def query(self, text):
        self.write(text)
        return self.answer()


def main():
    p = Port(int(sys.argv[1]))
    failures = []
    p.write(":HEADer OFF;:VERBose ON;*CLS")
    # Each row: the messages written, the query, the exact answer bytes.
    rows = [
        ("an empty definite block is answered with its terminator", ["*DDT #10"], "*DDT?", b"#10\n"),
        ("the same in a compound response", ["*DDT #10"], "*DDT?;*ESR?", b"#10;0\n"),
        ("an indefinite block's line feed ends the message", ["*DDT #0"], "*DDT?", b"#10\n"),
        ("an indefinite block keeps its bytes", ["*DDT #0*CLS"], "*DDT?", b"#14*CLS\n"),
        ("a definite block keeps a line feed inside", ["*DDT #12a\n"], "*DDT?", b"#12a\n\n"),
        ("an empty password is refused", ['*CLS', ':PASSWord ""'], ":EVMsg?",
         b'200,"Execution error; User Password not Enabled; :PASSWord """"\\0A"\n'),
        ("and opens nothing: a new password stays refused", ['*CLS', ':PASSWord ""', ':NEWpass "mine"'],
         ":EVQty?", b"2\n"),
        ("the default alternative password opens", ['*CLS', ':PASSWord "QWOMP"'], ":EVQty?", b"0\n"),
        ("a curve command without data is a missing parameter", ["*CLS", ":CURVe"], ":EVMsg?",
         b'109,"Missing parameter; :CURVe"\n'),
        ("a word the setting does not know is invalid character data", ["*CLS", ":ACQuire:STATE PAUSE"],
         ":EVMsg?", b'141,"Invalid character data; Invalid enumeration; :ACQuire:STATE PAUSE\\0A"\n'),
        ("a header that starts with a digit is a header error", ["*CLS", "1ABC"], ":EVMsg?",
         b'110,"Command header error; Illegal leading character; 1"\n'),
    ]
    for what, writes, query, expected in rows:
        for w in writes:
            p.write(w)
        if query == ":EVMsg?":
            p.query("*ESR?")   # the events become readable
        got = p.query(query)
        if got == expected:
            print("ok: " + what)
        else:
            failures.append("%s: %r answered %r, not %r" % (what, query, got, expected))
    p.write(":PASSWord")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as e:  # a time-out: a query that answered nothing
        print("FAIL: %s: %s" % (type(e).__name__, e))
        sys.exit(1)
