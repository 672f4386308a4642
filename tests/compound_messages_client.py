#!/usr/bin/python3
"""Compound program messages on the GPIB port's socket (a plain socket, "\\n" ends
a message and an answer): each row of the table is one message, then the settings
it must leave, each read back with a query of its own; a message must act as its
parts sent one by one, in order. Then the channel branch query without a channel
number, and the learn string sent back after *RST.

Usage: compound_messages_client.py PORT
Prints "FAIL: ..." for every row that does not hold and exits 1 when one did not.
"""
import socket
import sys


class Port:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.reader = self.sock.makefile("rb")

    def write(self, message):
        self.sock.sendall(message.encode("latin-1") + b"\n")

    def ask(self, message):
        self.write(message)
        line = self.reader.readline()
        if not line.endswith(b"\n"):
            raise RuntimeError("no answer to " + message)
        return line[:-1].decode("latin-1")

    def events(self):
        """The event codes queued since the last call."""
        answer = self.ask(":ALLEv?")
        codes = []
        for field in split_units(answer, ","):
            if field.lstrip("-").isdigit():
                codes.append(int(field))
        return [c for c in codes if c != 0]


def split_units(text, separator=";"):
    """Splits at separators outside quoted strings."""
    parts, current, quoted = [], "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == separator and not quoted:
            parts.append(current)
            current = ""
        else:
            current += ch
    parts.append(current)
    return parts


# Settings each row starts from, sent one command per message so that no row's
# result depends on batching.
START = [
    ":DATa:SOUrce CH1", ":DATa:ENCdg ASCIi", ":DATa:WIDth 1",
    ":CH2:PROBEFunc:EXTUnits \"V\"", ":HORizontal:MAIn:UNIts \"s\"",
    ":ACQuire:NUMAVg 16", ":CH3:POSition 0", ":CH4:POSition 0", ":CH4:SCAle 0.1",
    ":TRIGger:A:EDGE:SLOpe RISe", ":CURSor:FUNCtion OFF",
]

# (name, message, answer of the message or None, event codes it queues,
#  [(query, answer)] read back one by one afterwards)
ROWS = [
    ("width then encoding", ":DATa:WIDth 2;:DATa:ENCdg RIBinary", None, [],
     [(":DATa:ENCdg?", "RIBINARY"), (":DATa:WIDth?", "2"), (":WFMOutpre:ENCdg?", "BIN"),
      (":WFMOutpre:BN_Fmt?", "RI")]),
    ("encoding then width", ":DATa:ENCdg RIBinary;:DATa:WIDth 2", None, [],
     [(":DATa:ENCdg?", "RIBINARY"), (":DATa:WIDth?", "2")]),
    ("binary width then ASCII", ":DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:ENCdg ASCIi;:DATa:WIDth 1", None, [],
     [(":DATa:ENCdg?", "ASCII"), (":DATa:WIDth?", "1"), (":WFMOutpre:ENCdg?", "ASC")]),
    ("string set then its query", ":CH2:PROBEFunc:EXTUnits \"A\";:CH2:PROBEFunc:EXTUnits?", "\"A\"", [],
     [(":CH2:PROBEFunc:EXTUnits?", "\"A\"")]),
    ("units text then its string query", ":HORizontal:MAIn:UNIts \"div\";:HORizontal:MAIn:UNIts:STRing?",
     "\"div\"", [], [(":HORizontal:MAIn:UNIts:STRing?", "\"div\"")]),
    ("width then encoding, then the encoding asked", ":DATa:WIDth 2;:DATa:ENCdg RIBinary;:DATa:ENCdg?",
     "RIBINARY", [], [(":DATa:WIDth?", "2")]),
    ("four subsystems",
     ":ACQuire:NUMAVg 32;:CH3:POSition 1.5;:TRIGger:A:EDGE:SLOpe FALL;:CURSor:FUNCtion VBArs", None, [],
     [(":ACQuire:NUMAVg?", "32"), (":CH3:POSition?", "1.5000"), (":TRIGger:A:EDGE:SLOpe?", "FALL"),
      (":CURSor:FUNCtion?", "VBARS")]),
    # An unknown header: the parts before it act, the rest of the message is
    # skipped (the parser resynchronises at the message's end).
    ("a part refused", ":ACQuire:NUMAVg 64;:CH4:POSition -1;:DATa:FOO 1;:CH4:SCAle 0.5", None, [113],
     [(":ACQuire:NUMAVg?", "64"), (":CH4:POSition?", "-1.0000"), (":CH4:SCAle?", "100.0000E-3")]),
    # The second header is relative to the first one's path (:CH1): CH1:CH1:POS.
    ("relative header", "CH1:POS 1;CH1:POS?", None, [113],
     [(":CH1:POSition?", "1.0000")]),
]


def main():
    port = Port(int(sys.argv[1]))
    failed = []

    def check(what, got, want):
        if got != want:
            failed.append("%s: %r, expected %r" % (what, got, want))

    port.write(":HEADer OFF;:VERBose ON;*CLS")
    port.events()
    for batching in ("ON", "OFF"):
        port.write(":CMDBatch " + batching)
        for name, message, answer, codes, settings in ROWS:
            where = "%s (batching %s)" % (name, batching)
            for command in START:
                port.write(command)
            port.ask("*OPC?")
            port.events()
            if answer is None:
                port.write(message)
                port.ask("*OPC?")
            else:
                check(where + ": answer of " + message, port.ask(message), answer)
            check(where + ": events of " + message, port.events(), codes)
            for query, want in settings:
                check(where + ": " + query, port.ask(query), want)
    port.write(":CMDBatch ON")

    # The channel branch query without a channel number answers every channel,
    # in channel order: what the four numbered queries answer, one after another.
    port.write(":CH1:POSition 1;:CH2:POSition 2;:CH3:POSition 3;:CH4:POSition 4")
    each = [port.ask(":CH%d?" % n) for n in range(1, 5)]
    check(":CH? against :CH1? .. :CH4?", port.ask(":CH?"), ";".join(each))
    for n, answer in enumerate(each, 1):
        units = split_units(answer)
        if "%d.0000" % n not in units:
            failed.append(":CH%d? does not hold the channel's position: %s" % (n, answer))
    port.write(":HEADer ON")
    headed = port.ask(":CH?")
    for n in range(1, 5):
        if ":CH%d:" % n not in headed:
            failed.append(":CH? with headers has no :CH%d: unit: %s" % (n, headed))
    check(":CH? events", port.events(), [])

    # The learn string after *RST, sent back, gives the same learn string.
    port.write("*RST")
    port.ask("*OPC?")
    port.write(":HEADer ON")
    first = port.ask("SET?")
    port.ask("*ESR?")
    port.write(first)
    esr = int(port.ask("*ESR?").split()[-1])
    if esr & 0x3C:
        failed.append("the learn string read back with an error (ESR %d): %s" % (esr, port.events()))
    again = port.ask("SET?")
    if again != first:
        diff = [(a, b) for a, b in zip(split_units(first), split_units(again)) if a != b]
        failed.append("the learn string changed when sent back: %s" % diff[:5])

    for line in failed:
        print("FAIL: " + line)
    print("%d rows, %d failures" % (2 * len(ROWS), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
