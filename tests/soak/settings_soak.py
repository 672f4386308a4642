#!/usr/bin/python3
"""Settings soak: random valid remote commands through the GPIB socket, and checks
that the instrument stays whole.

The soak boots rtboard itself (the real start-up script, a data root and a GPIB
port of its own), talks to the kernel shell on the board's stdin/stdout and to the
GPIB socket as any controller would. It reads the command set from the files the
build compiles into the instrument, in the source tree:
  firmware/remote/commands/tables/*.tbl         headers, argument kinds, enumerators
  firmware/paramdb/definition/mvlscope.dbdef    ranges, defaults, enumerator lists
  firmware/hostlink/gpib/gpib_enum_rows.txt     keywords of the shared enum lists
  firmware/remote/parser/error_tab_srun.cpp     the events the instrument defines
and then sends random sets, random queries, *RST, *SAV/*RCL (when the command set
has them), Run/Stop (:ACQuire:STATE RUN/STOP), alone and in ';'-joined compound
messages. Every --check-every messages it checks:
  - the shell's task list ("i"): every task ready, pended or delayed;
  - *IDN? answers; the board printed no failed assertion;
  - *ESR? and :ALLEv? hold only defined events: a code of the event table, with
    its text, that is neither a command error of the parser (100-119 but 113: the
    soak sends only valid commands), a device-specific or system error (300-399
    but 350 queue overflow), a query error (410-440: the soak reads every answer)
    nor the internal warning (600). An execution error (200-299, e.g. 221 for a
    valid but conflicting set), the refusal an action gives for a value or form it
    does not take (120-199, e.g. 120 for a zoom graticule size other than 50, 80
    or 100; 113 for a service form without the password, :HORizontal:MAIn:UNIts
    with a number) and the warnings are fine. *ESR? may not show QYE, nor DDE
    without its event. --check-tables checks that every row is served: of a few
    commands made for it, sent alone, one at least is taken without a command
    error of the parser (100-119, 113 included) nor an undefined event, and
    none gets a query error that no slow answer explains (*ESR? is read with
    the events after each);
  - acquisitions advance: when two checks in a row found the acquisition running
    with a channel on and :ACQuire:NUMACq? did not grow, *RST (channel 1 on,
    auto trigger, running) must make it grow within --advance-seconds (30); the
    last check always does this.
It leaves out what is not a setting or defeats the checks, by kind, never by what
it does to the instrument (--list prints what it sends and what it leaves out):
the service, calibration/diagnostic and file-system groups and service-gated rows,
the clock, password, secure erase, hard copy and export starts, status enables and
*CLS, *OPC? and *WAI (they wait for operations a random state may never end),
curve blocks and answers that are not one line of text, and the groups the booted
instrument does not serve (one query of each, refused with 113, tells).
Every message with queries is answered at once, or not at all when its queries
fail; one not answered within --answer-wait (2 s) is followed by *IDN?, whose
interruption (410) of a slow answer is then expected.
A failure prints its seed and the HISTORY most recent messages, and writes them
to a file
(--failure-file, default soak-failure-SEED.txt in the work folder) that --replay
sends again, in order, with the same checks. A replay sends the messages without
the random run's pauses; a fault that needs the instrument to finish something
first (a single sequence) may need --check-every 1 to show again. sent.txt in the
work folder holds every message of the run.

Usage (from the source tree, after a build):
  tests/soak/settings_soak.py --seed 7 --seconds 600
  tests/soak/settings_soak.py --replay soak-failure-7.txt
  tests/soak/settings_soak.py --check-tables --seed 3     # every set row once, alone
Options: --build DIR (default $MVL_BUILD_DIR or ./build) gives rtboard, the firmware
and the start-up folder, or --rtboard/--firmware/--startup-dir each; --data-root DIR
(default: a new folder under --work); --work DIR (default a new temporary folder,
kept); --port N (default a free port); --check-every N (20); --source DIR (the
source tree, default two folders up). Exit status 0: nothing found; 1: a failure.
"""
import argparse
import collections
import math
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

# Messages kept for a failure's replay: enough to set up what most faults need.
HISTORY = 50

HERE = os.path.dirname(os.path.abspath(__file__))

# Rows the soak does not send, by what they are (not by what they do to the
# instrument): service and diagnostic groups, commands that change files, the
# password, the clock, status-reporting set-up (which would filter the events the
# checks read), and the commands the soak sends as kinds of their own.
EXCLUDED_GROUPS = {
    "backdoor": "service commands (need the service keyword)",
    "caliDiag": "calibration and diagnostics, not settings",
    "fileSystem": "change files",
}
EXCLUDED_SETS = {
    ":MVLSecure": "secure erase",
    ":NEWpass": "the user password",
    ":DATE": "the clock",
    ":TIMe": "the clock",
    "*PUD": "protected user data",
    "*DDT": "define device trigger",
    "*CLS": "clears the events the checks read",
    "*ESE": "event enables filter the events the checks read",
    "*SRE": "event enables filter the events the checks read",
    ":DESE": "event enables filter the events the checks read",
    "*PSC": "power-on status clear",
    ":HARDCopy": "prints or writes a file",
    ":EXPort": "writes a file",
    "*RST": "sent as a kind of its own",
    ":FACtory": "sent with *RST",
    ":ACQuire:STATE": "sent as Run/Stop",
    "*WAI": "waits for pending operations, which a random state may never end",
    "*SAV": "sent as a kind of its own",
    # Its number-first forms are service commands (113 without service access);
    # the string form is :HORizontal:MAIn:UNIts:STRing's, which the soak sends.
    ":HORizontal:MAIn:UNIts": "its number-first forms are service commands",
    "*RCL": "sent as a kind of its own",
}
EXCLUDED_QUERY_WORDS = ("block", "curve", "quoted lines", "quoted names", "histogram data", "nothing")
EXCLUDED_QUERIES = {"*TST": "runs the self test", "*CAL": "runs a calibration",
                    "*OPC": "waits for pending operations, which a random state may never end"}
# The soak's checks read the events and the status byte: a random read in between
# would take an error's event away from them.
for _header in (":ALLEv", ":EVENT", ":EVMsg", "*ESR"):
    EXCLUDED_QUERIES[_header] = "reads and clears the events the checks read"


# ---- The command set ----------------------------------------------------------

class Row:
    def __init__(self, group, header, set_arg, query, param, binding):
        self.group, self.header, self.set_arg, self.query = group, header, set_arg, query
        self.param, self.binding = param, binding


def text_of(path, source=None):
    with open(os.path.join(source, path) if source else path, encoding="utf-8") as f:
        return f.read()


def split_cells(line):
    cells, cur, i = [], "", 0
    while i < len(line):
        if line[i] == "\\" and i + 1 < len(line) and line[i + 1] == "|":
            cur += "|"
            i += 2
            continue
        if line[i] == "|":
            cells.append(cur.strip())
            cur = ""
        else:
            cur += line[i]
        i += 1
    cells.append(cur.strip())
    return cells[1:-1]


def normalise(text):
    return (text.replace("`", "").replace("\u2014", "-").replace("\u2212", "-")
            .replace("\u2026", "...").strip())


def read_tables(source):
    folder = os.path.join(source, "firmware/remote/commands/tables")
    rows = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".tbl"):
            continue
        group = name[:-4]
        own = []
        for line in text_of(os.path.join(folder, name)).splitlines():
            line = line.rstrip("\n")
            if line.startswith("twins "):
                words = line.split()
                src, dst = words[1], words[2]
                skip = set()
                if "skip" in words:
                    skip = set(words[words.index("skip") + 1].split(","))
                for r in list(own):
                    if r.header == src or r.header.startswith(src + ":"):
                        h = dst + r.header[len(src):]
                        if h not in skip:
                            own.append(Row(group, h, r.set_arg, r.query, r.param, r.binding))
                continue
            if not line.startswith("| ") or line.startswith("| Header") or line.startswith("|---"):
                continue
            cells = [normalise(c) for c in split_cells(line)]
            if len(cells) != 5:
                continue
            own.append(Row(group, *cells))
        rows += own
    return rows


class Param:
    def __init__(self, name, ptype, fields):
        self.name, self.type, self.fields = name, ptype, fields

    def number(self, key):
        try:
            return float(self.fields[key])
        except (KeyError, ValueError):
            return None


def read_dbdef(source):
    params = {}
    for line in text_of("firmware/paramdb/definition/mvlscope.dbdef", source).splitlines():
        if not line.startswith("param "):
            continue
        line = line.split("  #")[0]
        words = line.split()
        fields = {}
        for w in words[4:]:
            if "=" in w:
                k, _, v = w.partition("=")
                fields[k] = v
        params[words[1]] = Param(words[1], words[3], fields)
    return params


def read_enum_rows(source):
    keywords = {}
    for line in text_of("firmware/hostlink/gpib/gpib_enum_rows.txt", source).splitlines():
        if line.startswith("#") or not line.strip():
            continue
        words = line.split()
        keywords[words[0]] = [w.partition("=")[0] for w in words[2:]]
    return keywords


def read_enum_lists(source):
    """Keywords of the shared lists (EnumsX) that gpib_enum_lists.cpp builds from
    a keyword array (listOf(kY), new EnumListSrun(n, kY)) or a braced list."""
    text = text_of("firmware/hostlink/gpib/gpib_enum_lists.cpp", source)
    arrays = {n: re.findall(r'"([^"]*)"', body)
              for n, body in re.findall(r"const char\* const (k\w+)\[\] = \{(.*?)\};", text, re.S)}
    lists = {}
    for name, body in re.findall(r"^\s*(Enums\w+) = (.*?);", text, re.S | re.M):
        m = re.search(r"\b(k[A-Z]\w*)\)", body)
        if m and m.group(1) in arrays:
            lists[name] = arrays[m.group(1)]
        elif "{" in body:
            lists[name] = re.findall(r'"([^"]*)"', body)
    # "E4_?" is a keyword with a suffix of its own; the plain forms are listed too.
    return {n: [k for k in ks if "?" not in k] for n, ks in lists.items()}


def read_event_table(source):
    text = text_of("firmware/remote/parser/error_tab_srun.cpp", source)
    return {int(c): t for c, t in re.findall(r'\{(\d+), "((?:[^"\\]|\\.)*)"\}', text)}


def event_fault(code, text, table):
    """Why an event in :ALLEv? is not one a valid command may give, or None."""
    if code not in table:
        return "undefined event %d" % code
    if not text.startswith(table[code]):
        return "event %d with text %r, the table's is %r" % (code, text, table[code])
    if 100 <= code <= 119 and code != 113:
        return "command error %d for a valid command" % code
    if 300 <= code <= 399 and code != 350:
        return "device-specific or system error %d" % code
    if 410 <= code <= 440:
        return "query error %d" % code
    if code == 600:
        return "internal warning"
    return None


# ---- Arguments ----------------------------------------------------------------

class Kind:
    """One node of an argument grammar: kind in alt, seq, opt, rep, value."""

    def __init__(self, kind, parts=None, what=None):
        self.kind, self.parts, self.what = kind, parts or [], what


def tokenize(text):
    tokens, i = [], 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif text.startswith("...", i):
            tokens.append("...")
            i += 3
        elif c in "|,[]()":
            tokens.append(c)
            i += 1
        else:
            j = i
            while j < len(text) and text[j] not in "|,[]()" and not text.startswith("...", j):
                j += 1
            word = text[i:j].strip()
            # "string (max 256)", "block (max 8 bytes)", "curve block (chunk 4)"
            m = re.match(r"\s*\((max|chunk) [^)]*\)", text[j:])
            if m and word.split()[-1] in ("string", "block", "array", "numbers"):
                word += " " + m.group(0).strip()
                j += m.end()
            tokens.append(word)
            i = j
    return tokens


def parse_grammar(text):
    tokens = tokenize(text)
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def take():
        pos[0] += 1
        return tokens[pos[0] - 1]

    # As the table compiler reads it: "," joins elements, "|" binds tighter
    # (alternatives of primaries), "..." repeats an element.
    def seq():
        parts = [element()]
        while peek() == ",":
            take()
            parts.append(element())
        return parts[0] if len(parts) == 1 else Kind("seq", parts)

    def element():
        node = alt()
        if peek() == "...":
            take()
            node = Kind("rep", [node])
        return node

    def alt():
        parts = [primary()]
        while peek() == "|":
            take()
            parts.append(primary())
        return parts[0] if len(parts) == 1 else Kind("alt", parts)

    def primary():
        t = take()
        if t == "[":
            node = Kind("opt", [seq()])
            if take() != "]":
                raise ValueError("no ] in " + text)
            if peek() == "...":
                take()
                node = Kind("opt", [Kind("rep", node.parts)])
            return node
        if t == "(":
            node = seq()
            if take() != ")":
                raise ValueError("no ) in " + text)
            return node
        if t in ("|", ",", "]", ")", "...", None):
            raise ValueError("unexpected %r in %s" % (t, text))
        return Kind("value", what=t)

    node = seq()
    if pos[0] != len(tokens):
        raise ValueError("trailing %r in %s" % (tokens[pos[0]:], text))
    return node


def short_form(word):
    """The keyword's short form: its leading part that is not lower case, when
    the rest is all lower case; else the whole word."""
    m = re.match(r"^([^a-z]+)([a-z]*)$", word)
    return m.group(1) if m and m.group(2) else word


def keyword_form(rnd, word):
    form = word if rnd.random() < 0.5 else short_form(word)
    return form.upper() if rnd.random() < 0.6 else form.lower() if rnd.random() < 0.5 else form


class Gen:
    """Makes an argument text from a grammar node for one row."""

    def __init__(self, params, enum_rows, enum_lists):
        self.params, self.enum_rows, self.enum_lists = params, enum_rows, enum_lists

    def names(self, row):
        return [n for n in re.findall(r"[A-Za-z0-9]+_[A-Za-z0-9_\[\]]+", row.param)
                if n.split("[")[0] in self.params]

    def param(self, row, index=0):
        names = self.names(row)
        if not names:
            return None
        return self.params[names[min(index, len(names) - 1)].split("[")[0]]

    def check(self, node, row):
        """Raises ValueError when a node has a kind the soak cannot make."""
        if node.kind != "value":
            for p in node.parts:
                self.check(p, row)
            return
        what = self.value_kind(node.what, row)
        if what[0] == "curve":
            raise ValueError("curve block")
        if what[0] == "list" and not what[1]:
            raise ValueError("no keywords for " + node.what)

    def value_kind(self, what, row):
        w = what
        if w.startswith("enumeration") or re.match(r"^[a-z]+ enumeration", w):
            w2 = re.sub(r"^[a-z]+ (?=enumeration)", "", w)
            m = re.match(r"^enumeration on (\w+)(?::\s*(.*))?$", w2)
            if m:
                if m.group(2):
                    return ("key", m.group(2).partition("=")[0].strip())
                if self.enum_lists.get(m.group(1)):
                    return ("list", self.enum_lists[m.group(1)])
                p = self.param(row)
                return ("list", self.enum_rows.get(p.name, []) if p else [])
            return ("key", w2[len("enumeration"):].strip().partition("=")[0])
        words = w.split()
        while (len(words) > 1 and re.match(r"^[a-z]+:?$", words[0])
               and re.match(r"^(NRf|number|Boolean|string|block|curve|[A-Z])", words[1])):
            words = words[1:]   # labels: "label string (max 50)", "body: string"
        w = " ".join(words)
        if w in ("NRf", "number"):
            return ("num",)
        if w == "Boolean":
            return ("bool",)
        m = re.match(r"^string \(max (\d+)\)$", w)
        if m:
            return ("string", int(m.group(1)))
        m = re.match(r"^block \(max (\d+) bytes\)$", w)
        if m:
            return ("block", int(m.group(1)))
        m = re.match(r"^NRf array \(max (\d+)\)$", w)
        if m:
            return ("array", int(m.group(1)))
        if w.startswith("curve block"):
            return ("curve",)
        m = re.match(r"^([A-Za-z][A-Za-z0-9_]*)(=\w+)?$", w)
        if m:
            return ("key", m.group(1))
        raise ValueError("unknown argument kind %r" % what)

    def make(self, rnd, node, row, counter):
        if node.kind == "alt":
            good = []
            for p in node.parts:
                try:
                    self.check(p, row)
                    good.append(p)
                except ValueError:
                    pass
            return self.make(rnd, rnd.choice(good), row, counter)
        if node.kind == "seq":
            return ", ".join(x for x in (self.make(rnd, p, row, counter) for p in node.parts) if x != "")
        if node.kind == "opt":
            return self.make(rnd, node.parts[0], row, counter) if rnd.random() < 0.5 else ""
        if node.kind == "rep":
            items = (self.make(rnd, node.parts[0], row, counter) for _ in range(rnd.randint(1, 3)))
            return ", ".join(x for x in items if x != "")   # "[a]...": none or more
        kind = self.value_kind(node.what, row)
        index = counter[0]
        counter[0] += 1
        if kind[0] == "key":
            return keyword_form(rnd, kind[1])
        if kind[0] == "list":
            return keyword_form(rnd, rnd.choice(kind[1]))
        if kind[0] == "bool":
            return rnd.choice(["ON", "OFF", "1", "0", "on", "off"])
        if kind[0] == "num":
            return self.number(rnd, self.param(row, index))
        if kind[0] == "array":
            return ", ".join(self.number(rnd, None) for _ in range(2 * rnd.randint(1, 4)))
        if kind[0] == "string":
            p = self.param(row, index)
            limit = kind[1]
            if p and p.number("maxlen"):
                limit = min(limit, int(p.number("maxlen")))
            n = rnd.randint(0, min(limit, 16))
            return '"%s"' % "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-")
                                    for _ in range(n))
        if kind[0] == "block":
            data = "".join(rnd.choice("abcdefghij0123456789") for _ in range(rnd.randint(1, min(kind[1], 9))))
            return "#1%d%s" % (len(data), data)
        raise ValueError(kind)

    def number(self, rnd, p):
        lo = p.number("min") if p else None
        hi = p.number("max") if p else None
        default = p.number("value") if p else None
        integer = p is not None and p.type in ("short", "long", "longlong", "enum", "longlist")
        if p is not None and p.type == "enum":
            return str(rnd.randint(0, 1))
        if lo is None or hi is None or lo > hi:
            lo, hi = (0.0, 10.0) if p is None else (-1000.0, 1000.0)
        r = rnd.random()
        if r < 0.15:
            v = lo
        elif r < 0.3:
            v = hi
        elif r < 0.45 and default is not None:
            v = default
        elif lo > 0 and hi / lo > 1000:
            v = 10 ** rnd.uniform(math.log10(lo), math.log10(hi))
        elif lo < 0 < hi and hi - lo > 2000 and rnd.random() < 0.5:
            v = rnd.choice([-1, 1]) * 10 ** rnd.uniform(-6, math.log10(min(-lo, hi)))
        else:
            v = rnd.uniform(lo, hi)
        if integer:
            return str(int(round(min(max(v, lo), hi))))
        return "%.6g" % v


# ---- Headers ------------------------------------------------------------------

def header_suffixes(row):
    """The suffix each numbered mnemonic takes: the header's number is its largest."""
    flags = row.binding
    m = re.search(r"suffix=(\d+)", flags)
    if m:
        return [int(m.group(1))]
    m = re.search(r"Ch(\d) to \w+Ch(\d)", row.param)
    if m:
        return list(range(int(m.group(1)), int(m.group(2)) + 1))
    return None


def make_header(rnd, row):
    """A concrete header for the row's notation: optional parts in or out, one of
    each alternation, long or short forms, a suffix in range."""
    text = row.header
    fixed = header_suffixes(row)

    def mnemonic(word):
        m = re.match(r"^([A-Za-z_]*[A-Za-z_])(\d+|\?)$", word)
        if m and not re.search(r"\d", m.group(1)):
            base, top = m.group(1), m.group(2)
            if top == "?":
                choices = fixed or [1, 2, 3, 4]
            elif fixed and fixed[-1] == int(top):
                choices = fixed
            else:
                choices = list(range(1, int(top) + 1))
            return keyword_form(rnd, base) + str(rnd.choice(choices))
        if re.search(r"\d", word) or "_" in word:
            return word.upper() if rnd.random() < 0.5 else word
        return keyword_form(rnd, word)

    def expand(t):
        out, i = "", 0
        while i < len(t):
            c = t[i]
            if c in "[(":
                depth, j = 1, i + 1
                while depth:
                    depth += {"[": 1, "(": 1, "]": -1, ")": -1}.get(t[j], 0)
                    j += 1
                inner = t[i + 1:j - 1]
                if c == "[":
                    out += expand(inner) if rnd.random() < 0.5 else ""
                else:
                    out += expand(rnd.choice(inner.split("|")))
                i = j
            elif c in ":*":
                j = i + 1
                while j < len(t) and t[j] not in ":[(":
                    j += 1
                out += c + mnemonic(t[i + 1:j])
                i = j
            else:
                out += c
                i += 1
        return out

    return expand(text)


class CommandSet:
    def __init__(self, source):
        self.rows = read_tables(source)
        self.params = read_dbdef(source)
        self.events = read_event_table(source)
        self.gen = Gen(self.params, read_enum_rows(source), read_enum_lists(source))
        self.sets, self.queries, self.left_out = [], [], []
        self.has = set()
        for row in self.rows:
            base = re.sub(r"\[.*?\]", "", row.header)
            self.has.add(base)
            reason = EXCLUDED_GROUPS.get(row.group)
            if reason is None and re.search(r"\bgate", row.binding):
                reason = "service-gated"
            if row.set_arg not in ("-", ""):
                why = reason or EXCLUDED_SETS.get(base)
                if why is None:
                    try:
                        row.set_grammar = self.grammar(row.set_arg)
                        if row.set_grammar is not None:
                            self.try_make(row.set_grammar, row)
                        self.sets.append(row)
                    except ValueError as e:
                        why = str(e)
                if why is not None:
                    self.left_out.append((row.header, "set", why))
            if row.query not in ("-", ""):
                why = reason or EXCLUDED_QUERIES.get(base)
                if why is None and any(w in row.query for w in EXCLUDED_QUERY_WORDS):
                    why = "answer is not one line of text"
                if why is None:
                    args, colon, _ = row.query.partition(": ")
                    row.query_grammar = None
                    if colon and args not in ("keyword",):
                        try:
                            row.query_grammar = parse_grammar(args)
                            self.try_make(row.query_grammar, row)
                        except ValueError as e:
                            why = str(e)
                if why is None:
                    self.queries.append(row)
                else:
                    self.left_out.append((row.header, "query", why))

    def indefinite_forms(self):
        """Every spelling of the queries whose answer is arbitrary ASCII, upper case."""
        forms = set()
        for row in self.queries:
            if "arbitrary ASCII" in row.query:
                rnd = random.Random(0)
                for _ in range(200):
                    forms.add(make_header(rnd, row).upper() + "?")
        return forms

    def leave_out_groups(self, groups):
        self.sets = [r for r in self.sets if r.group not in groups]
        self.queries = [r for r in self.queries if r.group not in groups]
        self.left_out += [(r.header, "group", "not served") for r in self.rows if r.group in groups]

    def grammar(self, text):
        if text in ("none", "- (no argument)"):
            return None
        optional = text.endswith(" or none")
        node = parse_grammar(text[:-len(" or none")] if optional else text)
        return Kind("opt", [node]) if optional else node

    def try_make(self, node, row):
        rnd = random.Random(0)
        for _ in range(3):
            try:
                self.gen.make(rnd, node, row, [0])
            except IndexError:
                raise ValueError("no argument the soak can make")

    def set_command(self, rnd, row):
        header = make_header(rnd, row)
        if row.set_grammar is None:
            return header
        arg = self.gen.make(rnd, row.set_grammar, row, [0])
        return header + (" " + arg if arg else "")

    def query_command(self, rnd, row):
        header = make_header(rnd, row) + "?"
        if row.query_grammar is None:
            return header
        arg = self.gen.make(rnd, row.query_grammar, row, [0])
        return header + (" " + arg if arg else "")


# ---- The board ------------------------------------------------------------------

class SoakFailure(Exception):
    pass


class NoAnswer(SoakFailure):
    pass


class Board:
    def __init__(self, args, work, data_root, port, log):
        self.log = log
        env = dict(os.environ, MVL_GPIB_PORT=str(port))
        self.out_path = os.path.join(work, "board.out")
        self.out = open(self.out_path, "w", encoding="utf-8", errors="replace")
        self.lines = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(
            [args.rtboard, "--firmware", args.firmware, "--startup-dir", args.startup_dir,
             "--script", getattr(args, "script", None) or os.path.join(args.startup_dir, "startup.cmd"),
             "--data-root", data_root],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.asked = 0

    def read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.out.write(line + "\n")
            self.out.flush()
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def alive(self):
        return self.proc.poll() is None

    def ask(self, line, seconds=60):
        """The shell's answer to LINE: the lines between its echo and the echo of a
        comment sent after it."""
        self.asked += 1
        mark = "# answered %d.%d" % (os.getpid(), self.asked)
        with self.cond:
            start = len(self.lines)
        try:
            self.proc.stdin.write(("%s\n%s\n" % (line, mark)).encode())
            self.proc.stdin.flush()
        except OSError:
            raise SoakFailure("rtboard ended (asking the shell: %s)" % line)
        deadline = time.monotonic() + seconds
        with self.cond:
            while True:
                try:
                    end = self.lines.index("-> " + mark, start)
                    break
                except ValueError:
                    pass
                if not self.alive():
                    raise SoakFailure("rtboard ended (asking the shell: %s)" % line)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise SoakFailure("the shell did not answer: %s" % line)
                self.cond.wait(min(left, 0.5))
            text = self.lines[start:end]
        for k in range(len(text) - 1, -1, -1):
            if text[k] == "-> " + line:
                return text[k + 1:]
        return text

    def wait_for(self, line, pattern, what, seconds=120):
        deadline = time.monotonic() + seconds
        while True:
            answer = self.ask(line)
            if any(re.search(pattern, a) for a in answer):
                return
            if time.monotonic() > deadline:
                raise SoakFailure(what)
            time.sleep(0.2)

    def printed_since(self, start, pattern):
        """Lines from START on that match PATTERN, and where the board's output ends."""
        with self.cond:
            return [l for l in self.lines[start:] if re.search(pattern, l)], len(self.lines)

    def end(self):
        if self.alive():
            try:
                self.proc.stdin.write(b"exit\n")
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(5)
        return self.proc.returncode


def stopped_tasks(answer):
    """Lines of the shell's task list ("i") whose state shows a suspended task."""
    bad = []
    for line in answer:
        words = line.split()
        if words and words[0] != "NAME" and re.match(r"^(SUSPEND|[A-Z]+\+S)$", words[-1]):
            bad.append(line)
    return bad


class Gpib:
    def __init__(self, port):
        self.port = port
        self.sock = None
        self.buf = b""
        self.last = None

    def connect(self):
        self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        self.buf = b""

    def write(self, text):
        self.last = text
        self.sock.sendall(text.encode("latin-1") + b"\n")

    def read_line(self, seconds):
        self.sock.settimeout(seconds)
        deadline = time.monotonic() + seconds
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise NoAnswer("no answer within %g s (after %s)" % (seconds, self.last))
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                raise NoAnswer("no answer within %g s (after %s)" % (seconds, self.last))
            if not data:
                raise ConnectionError("the instrument closed the connection")
            self.buf += data
        line, _, self.buf = self.buf.partition(b"\n")
        return line.decode("latin-1")

    def query(self, text, seconds=30):
        self.write(text)
        return self.read_line(seconds)


def split_message(message):
    """The commands of a compound message (';' outside quotes)."""
    parts, cur, quote = [], "", None
    for c in message:
        if quote:
            cur += c
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            cur += c
        elif c == ";":
            parts.append(cur)
            cur = ""
        else:
            cur += c
    parts.append(cur)
    return parts


def expects_answer(message):
    return any(p.strip().split(" ")[0].endswith("?") for p in split_message(message) if p.strip())


def last_number(part):
    words = part.strip().split()
    return float(words[-1]) if words else None


# ---- The soak -------------------------------------------------------------------

class Soak:
    def __init__(self, args):
        self.args = args
        self.cmds = CommandSet(args.source)
        self.history = collections.deque(maxlen=HISTORY)
        self.counts = collections.Counter()
        self.sent = 0
        self.board = None
        self.gpib = None
        self.last_acq = None
        self.idn = None
        self.interrupted = 0
        self.indefinite_headers = self.cmds.indefinite_forms()
        self.boot_events = []
        self.printed_to = 0

    # The instrument.
    def boot(self):
        a = self.args
        self.board = Board(a, a.work, a.data_root, a.port, None)
        b = self.board
        b.wait_for("topScriptComplete", r"^value = 1 ", "the start-up script did not complete")
        b.wait_for("tmgrPowerupComplete", r"^value = 1 ", "the power-up transaction did not complete")
        deadline = time.monotonic() + 60
        while True:
            try:
                self.gpib = Gpib(a.port)
                self.gpib.connect()
                self.gpib.query("*IDN?", 10)
                break
            except (OSError, SoakFailure):
                if time.monotonic() > deadline or not b.alive():
                    raise SoakFailure("the GPIB port does not answer")
                time.sleep(0.3)
        deadline = time.monotonic() + 60
        while True:
            answer = "\n".join(b.ask("showProbeMonitor"))
            if (len(re.findall(r"(?m)^Ch[1-4] code [0-9]+ .* rebuilds [1-9][0-9]* ", answer)) == 4
                    and re.search(r"passes [1-9][0-9]*, idle", answer)):
                break
            if time.monotonic() > deadline:
                raise SoakFailure("the probe monitor did not finish the boot's channel tables")
            time.sleep(0.2)
        # What the boot reported is the boot's, not the soak's.
        self.gpib.query("*ESR?")
        self.boot_events = self.events()
        self.idn = self.gpib.query("*IDN?", 60)
        self.served_groups()

    def served_groups(self):
        """Leaves out the groups the instrument does not serve (the video and
        communication triggers load only where the hardware allows them): one
        query of each group; a query of a group not loaded is refused as an
        undefined header (113) and not answered."""
        missing = []
        for group in sorted({r.group for r in self.cmds.queries}):
            rows = [r for r in self.cmds.queries if r.group == group and r.query_grammar is None]
            if not rows:
                continue
            header = re.sub(r"\[.*?\]", "", rows[0].header)
            header = re.sub(r"\((:[^|)]*)\|[^)]*\)", r"\1", header).replace("?", "1") + "?"
            answer = self.answer(header)
            codes = [c for c, _ in self.events()]
            if answer is None and 113 in codes:
                missing.append(group)
        self.interrupted = 0
        self.gpib.query("*ESR?")
        if missing:
            self.cmds.leave_out_groups(missing)
            print("  groups the instrument does not serve, left out: " + ", ".join(missing), flush=True)

    def events(self):
        answer = self.gpib.query(":ALLEv?")
        return [(int(c), t.replace('""', '"'))
                for c, t in re.findall(r'(-?\d+),"((?:[^"]|"")*)"', answer)]

    def send(self, message, kind):
        self.history.append(message)
        if self.args.log:
            self.args.log.write(message + "\n")
        self.sent += 1
        self.counts[kind] += 1
        try:
            if expects_answer(message):
                return self.answer(message)
            self.gpib.write(message)
        except socket.timeout:
            raise SoakFailure("no answer within 60 s to: %s" % message)
        except OSError as e:
            raise SoakFailure("the GPIB port failed (%s) on: %s" % (e, message))
        return None

    def answer(self, message):
        """The answer to a message with queries, or None. A query that fails is not
        answered (its error is in the event queue). An answer comes at once; when
        none has come within --answer-wait seconds, *IDN? (answered in any state)
        tells a failed query from a slow one, whose answer the new message
        interrupts (410, then expected in the next check)."""
        self.gpib.write(message)
        try:
            return self.gpib.read_line(self.args.answer_wait)
        except NoAnswer:
            pass
        self.interrupted += 1
        self.gpib.write("*IDN?")
        late = None
        for _ in range(3):
            line = self.gpib.read_line(60)
            if line == self.idn:
                return late
            late = line
        raise SoakFailure("no *IDN? answer after: %s" % message)

    def check(self, final=False):
        b = self.board
        try:
            idn = self.gpib.query("*IDN?", 60)
        except socket.timeout:
            raise SoakFailure("*IDN? got no answer within 60 s")
        except OSError as e:
            raise SoakFailure("the GPIB port failed (%s) on *IDN?" % e)
        if not idn.strip():
            raise SoakFailure("*IDN? answered nothing")
        bad = stopped_tasks(b.ask("i"))
        if bad:
            raise SoakFailure("a task is stopped:\n" + "\n".join(bad))
        asserted, self.printed_to = b.printed_since(self.printed_to, r"Assertion failed|assert failed")
        if asserted:
            raise SoakFailure("the board printed: " + asserted[0])
        esr = int(last_number(self.gpib.query("*ESR?")))
        faults = []
        events = self.events()
        dde = [c for c, _ in events if 600 <= c <= 699 or c == 404]
        interrupted, self.interrupted = self.interrupted, 0
        excused = 0
        for code, text in events:
            if code == 410 and interrupted > 0:
                interrupted -= 1   # a slow answer the soak's *IDN? interrupted
                excused += 1
                self.counts["slow answers"] += 1
                continue
            why = event_fault(code, text, self.cmds.events)
            if why:
                faults.append('%s: %d,"%s"' % (why, code, text))
            self.counts["event %d" % code] += 1
        # The interruption of a slow answer sets the query-error bit too.
        if esr & 0x04 and not faults and not excused:
            faults.append("*ESR? %d shows a query error" % esr)
        if esr & 0x08 and not faults and not dde:
            faults.append("*ESR? %d shows a device-dependent error with no event for it" % esr)
        if faults:
            raise SoakFailure("\n".join(faults))
        self.check_acquisitions(final)
        self.counts["checks"] += 1

    def acquisition_state(self):
        parts = split_message(self.gpib.query(
            ":ACQuire:STATE?;:ACQuire:NUMACq?;:SELect:CH1?;:SELect:CH2?;:SELect:CH3?;:SELect:CH4?", 60))
        values = [last_number(p) for p in parts]
        return values[0] == 1, values[1], any(v == 1 for v in values[2:6])

    def acquisition_report(self):
        """The board's own account of the acquisition, for the failure report."""
        lines = []
        for line in ("getAcqRunState", "showHorizRunStop", "acqEngStat", "whyDontAcqGo"):
            try:
                answer = self.board.ask(line, 20)
            except SoakFailure as e:
                answer = [str(e)]
            lines.append("-> " + line)
            lines.extend("   " + a for a in answer if a.strip())
        return "\n".join(lines)

    def check_acquisitions(self, final):
        running, count, active = self.acquisition_state()
        stuck = (self.last_acq is not None and running and active and self.last_acq[0]
                 and self.last_acq[2] and count == self.last_acq[1])
        self.last_acq = (running, count, active)
        if not (stuck or final):
            return
        # Factory settings acquire at once: channel 1 on, auto trigger, running.
        self.counts["acquisition probes"] += 1
        self.send("*RST", "*RST")
        self.gpib.query("*OPC?", 60)
        _, start, _ = self.acquisition_state()
        began = time.monotonic()
        deadline = began + self.args.advance_seconds
        while True:
            running, count, active = self.acquisition_state()
            if count != start:
                break
            if time.monotonic() > deadline:
                raise SoakFailure("acquisitions do not advance within %g s of *RST (:ACQuire:NUMACq? stays %s, "
                                  "running %s, a channel on %s)\n%s" % (self.args.advance_seconds, count, running,
                                                                       active, self.acquisition_report()))
            time.sleep(0.25)
        waited = time.monotonic() - began
        self.counts["longest wait for an acquisition after *RST (s)"] = max(
            self.counts["longest wait for an acquisition after *RST (s)"], round(waited, 1))
        self.last_acq = (running, count, active)
        self.events()   # *RST's own events are not a finding

    # Messages.
    def command(self, rnd):
        """One random command and its kind."""
        r = rnd.random()
        if r < 0.55:
            row = rnd.choice(self.cmds.sets)
            return self.cmds.set_command(rnd, row), "set"
        if r < 0.85:
            row = rnd.choice(self.cmds.queries)
            return self.cmds.query_command(rnd, row), "query"
        if r < 0.89:
            return rnd.choice(["*RST", ":FACtory"]), "*RST"
        if r < 0.93 and "*SAV" in self.cmds.has:
            slot = rnd.randint(1, 10)
            return ("*SAV %d" % slot if rnd.random() < 0.5 else "*RCL %d" % rnd.randint(0, 10)), "*SAV/*RCL"
        return ":ACQuire:STATE " + rnd.choice(["RUN", "STOP", "ON", "OFF", "1", "0"]), "run/stop"

    def message(self, rnd):
        if rnd.random() < 0.3:
            commands = [self.command(rnd) for _ in range(rnd.randint(2, 5))]
            # An answer of arbitrary ASCII (*IDN?, :ID?) ends a message's answers:
            # one at most, the last query of the message.
            last = [c for c in commands if c[1] == "query" and self.indefinite(c[0])][:1]
            commands = [c for c in commands if not (c[1] == "query" and self.indefinite(c[0]))] + last
            for _, kind in commands:
                self.counts[kind] += 1
            return ";".join(c for c, _ in commands), "compound"
        return self.command(rnd)

    def indefinite(self, command):
        header = command.split(" ")[0].upper()
        return header in self.indefinite_headers

    def run(self):
        a = self.args
        rnd = random.Random(a.seed)
        end = time.monotonic() + a.seconds
        self.boot()
        self.check()
        since = 0
        while time.monotonic() < end:
            message, kind = self.message(rnd)
            self.send(message, kind)
            since += 1
            if since >= a.check_every:
                self.check()
                since = 0
        self.check(final=True)

    def replay(self, path):
        self.boot()
        self.check()
        since = 0
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
        for line in lines:
            if not line or line.startswith("#"):
                continue
            self.send(line, "replayed")
            since += 1
            if since >= self.args.check_every:
                self.check()
                since = 0
        self.check(final=True)

    def refused(self, command):
        """The command errors a command sent alone gets, or a fault that is none.
        *ESR? is read with the events, as the checks read it: a bit latched by an
        event read here would otherwise be left for the next check, which no longer
        finds the event that explains it."""
        self.send(command, "query" if expects_answer(command) else "set")
        if not expects_answer(command):
            self.gpib.query("*OPC?", 60)
        asserted, self.printed_to = self.board.printed_since(self.printed_to, r"Assertion failed|assert failed")
        if asserted:
            raise SoakFailure("after %s the board printed: %s" % (command, asserted[0]))
        esr = int(last_number(self.gpib.query("*ESR?")))
        interrupted, self.interrupted = self.interrupted, 0
        # The header not found or its arguments not read: 100-119 (113 too here,
        # where no service form is sent alone by chance: every variant would
        # have to be one) or an event the instrument does not define.
        bad, query_errors = [], []
        excused = 0
        for code, text in self.events():
            if code == 410 and interrupted > 0:
                interrupted -= 1   # a slow answer the soak's *IDN? interrupted
                excused += 1
                self.counts["slow answers"] += 1
            elif 410 <= code <= 440:
                query_errors.append('%d,"%s"' % (code, text))
            elif code not in self.cmds.events or 100 <= code <= 119:
                bad.append('%d,"%s"' % (code, text))
        # A query error no slow answer explains is the instrument's, whatever the
        # other variants of the row get.
        if esr & 0x04 and not query_errors and not excused:
            query_errors.append("*ESR? %d shows a query error with no event for it" % esr)
        if query_errors:
            raise SoakFailure("after %s: %s" % (command, "; ".join(query_errors)))
        return bad

    def check_tables(self):
        """Every set row once, alone, followed by the events: no command error."""
        rnd = random.Random(self.args.seed)
        self.boot()
        faults = []
        refused = self.refused

        for rows, make in ((self.cmds.sets, self.cmds.set_command), (self.cmds.queries, self.cmds.query_command)):
            for row in rows:
                tried = []
                for _ in range(self.args.variants):
                    command = make(rnd, row)
                    bad = refused(command)
                    if not bad:
                        break
                    tried.append("%s -> %s" % (command, "; ".join(bad)))
                else:
                    faults.append("%s: every command made was refused:\n    %s" % (row.header, "\n    ".join(tried)))
        if faults:
            raise SoakFailure("commands the soak makes were refused as commands:\n" + "\n".join(faults))
        self.check()

    def report(self):
        kinds = ["set", "query", "*RST", "*SAV/*RCL", "run/stop", "compound", "replayed"]
        print("messages sent: %d" % self.sent)
        print("  " + ", ".join("%s %d" % (k, self.counts[k]) for k in kinds if self.counts[k]))
        print("  checks %d, acquisition probes %d (the longest waited %g s), slow answers %d"
              % (self.counts["checks"], self.counts["acquisition probes"],
                 self.counts["longest wait for an acquisition after *RST (s)"], self.counts["slow answers"]))
        events = sorted((int(k.split()[1]), v) for k, v in self.counts.items() if k.startswith("event "))
        if events:
            print("  events: " + ", ".join("%d x%d" % e for e in events))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--replay", metavar="FILE")
    p.add_argument("--check-tables", action="store_true")
    p.add_argument("--check-every", type=int, default=20)
    p.add_argument("--advance-seconds", type=float, default=30,
                   help="seconds after *RST within which an acquisition must complete")
    p.add_argument("--answer-wait", type=float, default=2.0, help="seconds an answer may take before *IDN? asks")
    p.add_argument("--variants", type=int, default=4, help="--check-tables: commands made for a row at most")
    p.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    p.add_argument("--build", default=None)
    p.add_argument("--rtboard")
    p.add_argument("--firmware")
    p.add_argument("--startup-dir")
    p.add_argument("--work")
    p.add_argument("--data-root")
    p.add_argument("--port", type=int)
    p.add_argument("--failure-file")
    p.add_argument("--list", action="store_true", help="print the commands the soak can send and those it leaves out")
    a = p.parse_args()
    if a.seed is None:
        a.seed = random.SystemRandom().randrange(1000000)
    build = a.build or os.environ.get("MVL_BUILD_DIR") or os.path.join(a.source, "build")
    a.rtboard = a.rtboard or os.path.join(build, "shim/rtboard/rtboard")
    a.firmware = a.firmware or os.path.join(build, "firmware/libinstfw.so")
    a.startup_dir = a.startup_dir or os.path.join(build, "startup")
    if a.list:
        cmds = CommandSet(a.source)
        rnd = random.Random(a.seed)
        for row in cmds.sets:
            print("set   " + cmds.set_command(rnd, row))
        for row in cmds.queries:
            print("query " + cmds.query_command(rnd, row))
        for h, form, why in cmds.left_out:
            print("out   %s (%s): %s" % (h, form, why))
        return 0
    a.work = a.work or tempfile.mkdtemp(prefix="settings-soak.")
    os.makedirs(a.work, exist_ok=True)
    a.data_root = a.data_root or os.path.join(a.work, "data")
    os.makedirs(a.data_root, exist_ok=True)
    if a.port is None:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        a.port = s.getsockname()[1]
        s.close()
    a.failure_file = a.failure_file or os.path.join(a.work, "soak-failure-%d.txt" % a.seed)
    a.log = open(os.path.join(a.work, "sent.txt"), "w", encoding="latin-1")
    soak = Soak(a)
    what = "replay of %s" % a.replay if a.replay else "seed %d, %g s" % (a.seed, a.seconds)
    print("settings soak: %s, %d set rows, %d query rows, %d left out; work %s, GPIB port %d"
          % (what, len(soak.cmds.sets), len(soak.cmds.queries), len(soak.cmds.left_out), a.work, a.port),
          flush=True)
    if "*SAV" not in soak.cmds.has:
        print("  (*SAV/*RCL: not in the command set; not sent)")
    status = 0
    try:
        if a.replay:
            soak.replay(a.replay)
        elif a.check_tables:
            soak.check_tables()
        else:
            soak.run()
    except (SoakFailure, OSError, ValueError) as e:
        status = 1
        print("FAIL (seed %d): %s" % (a.seed, e))
        last = list(soak.history)
        with open(a.failure_file, "w", encoding="latin-1") as f:
            f.write("# settings soak, seed %d: %s\n" % (a.seed, str(e).replace("\n", "\n# ")))
            for m in last:
                f.write(m + "\n")
        print("the last %d messages (in %s; --replay %s sends them again):" % (len(last), a.failure_file, a.failure_file))
        for m in last:
            print("  " + m)
        if soak.board:
            print("board output: %s" % soak.board.out_path)
    finally:
        soak.report()
        if soak.board:
            code = soak.board.end()
            if status == 0 and code != 0:
                print("FAIL (seed %d): rtboard ended with status %s" % (a.seed, code))
                status = 1
        a.log.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
