#!/usr/bin/python3
"""Every query answers: on the booted instrument, fresh and after *RST, every
argument-less query of the command tables the instrument serves is sent alone and
must answer within 2 s (MVL_ANSWER_SECONDS), or put a defined error in the event queue (a query refused
with an error answers nothing). A query that does neither leaves a controller
waiting until its time-out.

With headers on, an answer must give a value after each header: a bare header is
the same fault (nothing to read for the value). Each state is asked with headers
on and off.

The command set, the groups served and the booted board are the settings soak's
(settings_soak.py: its query rows, which leave out answers that are not one line of
text, and the groups a query refuses with 113). Exit status 0: every query
answered or refused; 1: a silent one (listed).
"""
import argparse
import os
import random
import re
import socket
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import settings_soak  # noqa: E402

# 2 s on an idle host; a loaded one running the sanitizer build gets more
# (MVL_ANSWER_SECONDS): the whole settings dump took longer there.
ANSWER_SECONDS = float(os.environ.get("MVL_ANSWER_SECONDS", "2"))


def silent_queries(soak, rows, phase):
    """The queries of ROWS that neither answered within ANSWER_SECONDS nor left an error."""
    rnd = random.Random(0)
    gpib, table = soak.gpib, soak.cmds.events
    silent = []
    soak.events()
    for row in rows:
        command = soak.cmds.query_command(rnd, row)
        gpib.write(command)
        try:
            answer = gpib.read_line(ANSWER_SECONDS)
            soak.events()
            bare = [part for part in settings_soak.split_message(answer)
                    if re.fullmatch(r"[:*][A-Z0-9:*]*", part.strip())]
            if not answer.strip() or bare:
                silent.append("%s: %s answered %r, no value" % (phase, command, answer))
            continue
        except settings_soak.NoAnswer:
            pass
        # *IDN? answers in any state: what comes before its answer came late.
        gpib.write("*IDN?")
        late = None
        while True:
            line = gpib.read_line(60)
            if line == soak.idn:
                break
            late = line
        # 0 is the empty queue's line; 410 the late answer our *IDN? interrupted.
        errors = [(c, t) for c, t in soak.events() if c in table and c >= 100 and c != 410]
        if late is not None:
            silent.append("%s: %s, answered after %g s" % (phase, command, ANSWER_SECONDS))
        elif not errors:
            silent.append("%s: %s answered nothing and left no error" % (phase, command))
    return silent


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--rtboard", required=True)
    p.add_argument("--firmware", required=True)
    p.add_argument("--startup-dir", required=True)
    p.add_argument("--work", default=None)
    p.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    a = p.parse_args()
    a.work = a.work or tempfile.mkdtemp(prefix="query-answers.")
    os.makedirs(a.work, exist_ok=True)
    a.data_root = os.path.join(a.work, "data")
    os.makedirs(a.data_root, exist_ok=True)
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    a.port = s.getsockname()[1]
    s.close()
    a.answer_wait = ANSWER_SECONDS
    a.log = None
    soak = settings_soak.Soak(a)
    status = 0
    try:
        soak.boot()
        rows = [r for r in soak.cmds.queries if r.query_grammar is None]
        print("query answers: %d argument-less queries, GPIB port %d, work %s" % (len(rows), a.port, a.work),
              flush=True)
        silent = []
        for phase in ("fresh", "after *RST"):
            if phase == "after *RST":
                soak.gpib.write("*RST")
                soak.gpib.query("*OPC?", 60)
            for header in ("ON", "OFF"):
                soak.gpib.write(":HEADer " + header)
                silent += silent_queries(soak, rows, "%s, headers %s" % (phase, header.lower()))
        if not soak.board.alive():
            raise settings_soak.SoakFailure("rtboard ended")
        asserted, _ = soak.board.printed_since(0, r"Assertion failed|assert failed")
        if asserted:
            raise settings_soak.SoakFailure("the board printed: " + asserted[0])
        if silent:
            print("FAIL: %d queries answered nothing and left no error:\n  %s" % (len(silent), "\n  ".join(silent)))
            status = 1
        else:
            print("PASS: %d queries, fresh and after *RST, headers on and off" % len(rows))
    except (settings_soak.SoakFailure, OSError) as e:
        print("FAIL: %s" % e)
        status = 1
    finally:
        if soak.board is not None:
            soak.board.end()
    return status


if __name__ == "__main__":
    sys.exit(main())
