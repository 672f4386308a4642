"""The factory instrument holds the values its tables say: a fresh data root booted
with the real start-up script, then every row of the tables in TABLES_DIR (one file a
group of managers) against what the kernel shell's dbmsShowParam shows for the
parameter: the committed value of each element, and where a row gives them, its range
and units. Each row names where its value comes from ("source: ...") or why it was
chosen ("choice: ..."), and the definition's line for the parameter carries the same
note.

Row format (tab-separated; '#' starts a comment line):
    name[index]  value  range  units  note
value: an enumerator's name, a number, a string in double quotes, "computed" (worked out
at every read), a block as 0x and its
bytes in hex (its length is checked), or '-' (an aggregate: only that it is there); range
MIN..MAX or '-'; units the text or '-'.

Usage: factory_values_system_test.py RTBOARD FIRMWARE STARTUP_DIR WORK DBDEF TABLES_DIR
"""
import glob
import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_pty import BoardPty, BoardPtyError  # noqa: E402

rtboard, firmware, startup, work, dbdef, tables = sys.argv[1:7]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# The definition: parameters (identifier, element count, side, the line's comment)
# and enumerators by name.
params = {}
enums = {}
for line in open(dbdef, encoding="latin-1"):
    words = line.split()
    if len(words) >= 3 and words[0] == "enum":
        enums[words[1]] = int(words[2], 16)
    elif len(words) >= 4 and words[0] == "param" and words[2].startswith("0x"):
        elems = re.search(r"\belems=(\d+)", line)
        comment = line.split("  #", 1)[1].strip() if "  #" in line else ""
        params[words[1]] = {"id": int(words[2], 16), "type": words[3],
                            "elems": int(elems.group(1)) if elems else 0,
                            "board_only": "side=board" in line, "pc_only": "side=pc" in line,
                            "comment": comment}

rows = []
files = sorted(glob.glob(os.path.join(tables, "*.tsv")))
if not files:
    fail("no tables in " + tables)
for path in files:
    for number, text in enumerate(open(path, encoding="utf-8"), 1):
        text = text.rstrip("\n")
        if not text.strip() or text.lstrip().startswith("#"):
            continue
        where = "%s:%d" % (os.path.basename(path), number)
        cells = text.split("\t")
        if len(cells) != 5:
            fail("%s: %d cells, not 5: %r" % (where, len(cells), text))
        name, value, rng, units, note = cells
        m = re.fullmatch(r"(\w+)(?:\[(\d+)\])?", name)
        if not m or m.group(1) not in params:
            fail("%s: no parameter %r in the definition" % (where, name))
        p = params[m.group(1)]
        if p["pc_only"]:
            fail("%s: %s is kept on the PC alone" % (where, name))
        if not re.match(r"(source|choice): \S", note):
            fail("%s: the note %r says neither its source nor its choice" % (where, note))
        if note not in p["comment"]:
            fail("%s: the definition's line for %s notes %r, not %r" % (where, m.group(1), p["comment"], note))
        index = int(m.group(2)) if m.group(2) is not None else None
        if index is not None and index >= max(p["elems"], 1):
            fail("%s: %s has no element %d" % (where, m.group(1), index))
        rows.append({"where": where, "param": m.group(1), "index": index, "value": value,
                     "range": rng, "units": units})

env = dict(os.environ)
command = [rtboard, "--firmware", firmware, "--startup-dir", startup, "--script",
           os.path.join(startup, "startup.cmd"), "--data-root", os.path.join(work, "data")]
board = BoardPty(command, env, os.path.join(work, "console.log"))

ELEMENT = re.compile(r"^\s+\[(-?\d+)\] attributes")
AGGREGATE = re.compile(r"^\s+\[(-?\d+)\] constraint 0x[0-9a-f]+ members (\d+)$")
VALUE = re.compile(r'^\s+value (.*?)(?: range (\S+) \.\. (\S+))?(?: units "(.*)")?(?: maxLength \d+)?$')


def shown(param):
    """{element: (value, low, high, units)} as dbmsShowParam shows the parameter."""
    answer = board.shell("dbmsShowParam 0x%08X" % params[param]["id"])
    if ": paramId" not in answer:
        raise BoardPtyError("dbmsShowParam of %s answered:\n%s" % (param, answer))
    elements = {}
    element = None
    for text in answer.splitlines():
        m = AGGREGATE.match(text)
        if m:
            elements[int(m.group(1))] = (None, None, None, None)
            continue
        m = ELEMENT.match(text)
        if m:
            element = int(m.group(1))
            continue
        m = VALUE.match(text)
        if m and element is not None:
            elements[element] = m.groups()
            element = None
    return elements


def same_number(got, wanted):
    try:
        a, b = float(got), float(wanted)
    except ValueError:
        return False
    if math.isnan(a) or math.isnan(b):   # "not a number" as written, e.g. no time stamp yet
        return math.isnan(a) and math.isnan(b)
    return a == b or abs(a - b) <= 1e-6 * max(abs(a), abs(b))


def same_value(got, wanted):
    if wanted == "-":
        return True
    if got is None:
        return False
    if got == "computed" or wanted == "computed":   # worked out at every read
        return got == wanted
    if got.endswith(" bytes"):   # a block shows its length alone
        return wanted.startswith("0x") and len(wanted) % 2 == 0 and int(got.split()[0]) == len(wanted) // 2 - 1
    if got.startswith("enumerator "):
        return wanted in enums and int(got.split()[1], 16) == enums[wanted]
    if got.startswith('"'):
        return got == wanted
    return same_number(got, wanted)


def row_faults(row, elements):
    p = params[row["param"]]
    if not p["elems"]:
        keys = [-1]
    elif row["index"] is not None:
        keys = [row["index"]]
    else:
        keys = sorted(elements)
    faults = []
    for key in keys:
        if key not in elements:
            faults.append("%s: %s shows no element %d" % (row["where"], row["param"], key))
            continue
        value, low, high, units = elements[key]
        label = "%s[%d]" % (row["param"], key) if key >= 0 else row["param"]
        if not same_value(value, row["value"]):
            faults.append("%s: %s holds %s, not %s" % (row["where"], label, value, row["value"]))
        if row["range"] != "-":
            want = row["range"].split("..")
            if low is None or len(want) != 2 or not (same_number(low, want[0]) and same_number(high, want[1])):
                faults.append("%s: %s's range is %s .. %s, not %s" % (row["where"], label, low, high, row["range"]))
        if row["units"] != "-" and (units or "") != row["units"]:
            faults.append("%s: %s's units are %r, not %r" % (row["where"], label, units, row["units"]))
    return faults


def probe_tables_built():
    answer = board.shell("showProbeMonitor")
    return len(re.findall(r"^Ch[1-4] code \d+ .* rebuilds [1-9]\d* ", answer, re.M)) == 4 and \
        re.search(r"passes [1-9]\d*, idle", answer) is not None


faults = []
try:
    board.wait_shell("topScriptComplete", "value = 1 ")
    board.wait_shell("tmgrPowerupComplete", "value = 1 ")
    # Booted: the probe monitor has built every channel's tables for what is attached.
    deadline = time.monotonic() + 60
    while not probe_tables_built():
        if time.monotonic() > deadline:
            fail("the probe monitor did not finish the boot's channel tables")
        board.pump(0.2)
    cache = {}
    for row in rows:
        if row["param"] not in cache:
            cache[row["param"]] = shown(row["param"])
        faults += row_faults(row, cache[row["param"]])
    board.close()
except BoardPtyError as error:
    board.kill()
    fail(str(error))

if faults:
    print("\n".join(faults))
    fail("%d of %d rows differ from the booted instrument" % (len(faults), len(rows)))
print("PASS (%d rows of %d tables hold on the factory instrument)" % (len(rows), len(files)))
