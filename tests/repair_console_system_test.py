"""The repair console on the booted instrument, its console on a pseudo-terminal, driven
as a repair technician would: browse the result tree, run the register area with a
DAC data bit stuck through the board's back door, read the failure and the event
log, run it again with the bit freed, then the phase calibration and the NVRAM test
from the test monitor; the persistent values and the event log read back unchanged
after a restart.

Usage: repair_console_system_test.py RTBOARD FIRMWARE STARTUP_DIR WORK GPIB_PORT
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_pty import BoardPty, BoardPtyError  # noqa: E402

rtboard, firmware, startup, work, port = sys.argv[1:6]
client = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gpib_session_client.py"), port]
env = dict(os.environ, MVL_GPIB_PORT=port)
command = [rtboard, "--firmware", firmware, "--startup-dir", startup, "--script", os.path.join(startup, "startup.cmd"),
           "--data-root", os.path.join(work, "data")]
boots = 0
board = None
# The console's prompts (a debug run's own lines hold "==> " too).
PROMPTS = ("\nEnter command ==> ", "\nEnter command or Test Key ==> ", "\nEnter command ('q' to quit) ==> ")


def fail(message):
    print("FAIL: " + message)
    if board is not None:
        board.kill()
        print("--- the board's console: " + board.log.name)
        board.log.flush()
        with open(board.log.name, encoding="latin-1") as f:
            print(f.read()[-20000:])
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def scale_report():
    """Channel 1's scale as the booted instrument holds it (the requested and the set
    click, the external attenuation, the probe), the stored files' sizes and times, and
    the end of the boot before: printed before a failure of the kept scale, to tell
    whether the stored settings or this boot's set-up lost it."""
    r = board.run(client + ["w::HEADer OFF", "q::CH1:SCAle?", "q::CH1:PROBEFunc:EXTAtten?", "q::CH1:PRObe:GAIN?",
                            "q::CH1:TERmination?"], env, timeout=60)
    print("--- channel 1 over the remote port:\n" + r.stdout)
    for line in ("dbmsShowParam 0x0053C054", "dbmsShowParam 0x00538054", "dbmsShowParam 0x0067405C",
                 "showProbeMonitor"):
        print("--- " + line + ":\n" + board.shell(line))
    print("--- the stored files:")
    for folder, _, files in sorted(os.walk(os.path.join(work, "data"))):
        for name in sorted(files):
            st = os.stat(os.path.join(folder, name))
            print("%s %d bytes, modified %.3f" % (os.path.join(folder, name), st.st_size, st.st_mtime))
    before = os.path.join(work, "console%d.log" % (boots - 1))
    if os.path.exists(before):
        with open(before, encoding="latin-1") as f:
            print("--- the end of the boot before (%s):\n%s" % (before, f.read()[-8000:]))


def session(*steps):
    """One remote session; its answers."""
    r = board.run(client + list(steps), env, timeout=120)
    check(r.returncode == 0, "remote session %s failed: %s" % (steps, r.stdout))
    return [line[2:] for line in r.stdout.splitlines() if line.startswith("= ")]


def boot():
    global board, boots
    boots += 1
    board = BoardPty(command, env, os.path.join(work, "console%d.log" % boots))
    board.wait_shell("topScriptComplete", "value = 1 ")
    board.wait_shell("tmgrPowerupComplete", "value = 1 ")
    # The remote port is served once it answers.
    for _ in range(600):
        if board.run(client + ["q:*IDN?"], env, timeout=60).returncode == 0:
            break
        board.pump(0.5)
    else:
        fail("the remote port never answered")
    # A scale set before the probe monitor built the channels' tables would be kept as
    # the requested click only.
    for _ in range(600):
        answer = board.shell("showProbeMonitor")
        built = len(re.findall(r"^Ch[1-4] code [0-9]+ .* rebuilds [1-9][0-9]* ", answer, re.M))
        if built == 4 and re.search(r"passes [1-9][0-9]*, idle", answer):
            return
        board.pump(0.2)
    # Which task holds up the probe monitor: every task's state.
    print("--- the tasks:\n" + board.shell("i"))
    fail("the probe monitor did not finish the boot's channel tables")


def end_board():
    """Ctrl-D at the shell; the board must end with status 0 and without an assertion or
    a sanitizer's report."""
    global board
    status = board.close()
    path = board.log.name
    check(status == 0, "the board ended with status %s" % status)
    board = None
    with open(path, encoding="latin-1") as f:
        printed = f.read()
    for bad in ("Assertion failed", "ERROR: AddressSanitizer", "runtime error:"):
        check(bad not in printed, "the board printed %r (%s)" % (bad, path))


def restart():
    end_board()
    boot()


def enter_diagnostic_mode():
    session("w::DIAg:STATE EXECute", "q:*OPC?")
    # The display executor goes while the instrument is in diagnostic mode.
    board.wait_shell('taskNameToId "aDsyExecutor"', "value = -1 ")


def type_line(line):
    board.send(line)
    return board.expect_any(PROMPTS)


MENU_LINE = re.compile(r"^(->|  )\s*(\d+)\) (.{30})(.{0,10}?)\s*(\d+)?$")


def menu_items(text):
    """(marked, index, name, result id, failures or None) of each item line of a menu."""
    items = []
    for line in text.splitlines():
        m = MENU_LINE.match(line)
        if m:
            items.append((m.group(1) == "->", int(m.group(2)), m.group(3).strip(), m.group(4).strip(),
                          int(m.group(5)) if m.group(5) else None))
    return items


def last_menu(text):
    """The text of the last menu printed (from its header on)."""
    start = max(text.rfind("MENU "), 0)
    return text[text.rfind("\n", 0, start) + 1:]


def result_of(text):
    msg = re.search(r"RESULT MSG:  (.*)", text)
    rid = re.search(r"RESULT  ID:  (.*)", text)
    check(msg and rid, "no RESULT MSG / RESULT  ID lines:\n" + text)
    return msg.group(1).rstrip(), rid.group(1).rstrip()


def event_log_entries(text):
    """The entries of a listing: the header line with its test id and the message line."""
    lines = text.splitlines()
    return [(lines[i].strip(), lines[i + 1].strip() if i + 1 < len(lines) else "")
            for i, line in enumerate(lines) if "TestId=" in line]


def run_logs():
    """The run log files under the data root."""
    found = []
    for folder, _, files in os.walk(os.path.join(work, "data")):
        found += [os.path.join(folder, f) for f in files if f.lower() == "replog.txt"]
    return found


def run_register_area():
    """From the subsystem menu: Acquisition, its area menu, Registers, run. The text printed."""
    text = type_line("s")
    names = [item[2] for item in menu_items(text)]
    check("Acquisition" in names, "no Acquisition subsystem:\n" + text)
    type_line(str(names.index("Acquisition")))
    text = type_line("a")
    areas = [item[2] for item in menu_items(text)]
    check("Registers" in areas, "no Registers area:\n" + text)
    type_line(str(areas.index("Registers")))
    return type_line("r")


try:
    boot()
    # A persistent value made before the tests, kept over a restart.
    session("w::CH1:SCAle 0.2", "q:*OPC?")
    restart()
    kept = session("w::HEADer OFF", "q::CH1:SCAle?")[0]
    if abs(float(kept) - 0.2) >= 1e-9:
        scale_report()
    check(abs(float(kept) - 0.2) < 1e-9, "the channel scale was not kept over a restart: " + kept)

    # Outside diagnostic mode a request would never be run: the console says so.
    board.send("rsiMonitor")
    board.expect_any(PROMPTS)
    type_line("3")
    text = type_line("311")
    check("Not in diagnostic mode: nothing was run." in text and "RESULT MSG" not in text,
          "a test key outside diagnostic mode:\n" + text)
    type_line("q")
    board.send("q")
    board.expect("\n-> ")

    enter_diagnostic_mode()
    answer = board.shell('boardRegisterSetStuckBit "DAC", "DIAGTESTREG", 0, 1, 3, 0')
    check("value = 0 " in answer, "the back door refused the bit: " + answer)

    board.send("rsiMonitor")
    text = board.expect_any(PROMPTS)
    check("REPAIR SYSTEM MENU:" in text and "  1) Diagnostic Monitor" in text, "no main menu:\n" + text)
    check("Invalid command. Try again." in type_line("7"), "the main menu took 7")

    # ---- the diagnostic monitor: selections at the subsystem level
    text = type_line("1")
    check("SUBSYSTEM MENU" in text, "the diagnostic monitor did not open at the subsystem level:\n" + text)
    items = menu_items(text)
    check(len(items) == 5, "not five subsystems:\n" + text)
    check([m for m, *_ in items] == [True, False, False, False, False], "subsystem 0 is not the one marked:\n" + text)
    text = type_line("2-4")
    check([m for m, *_ in menu_items(text)] == [False, False, True, True, True],
          "2-4 did not mark subsystems 2 to 4:\n" + text)
    marked = last_menu(text)
    for line in ("4-2", "9"):
        answer = type_line(line)
        check("Invalid command. Try again or get help with '?'." in answer, "%s was not refused:\n%s" % (line, answer))
    answer = type_line("u")
    check("Can't go up any further" in answer and "MENU" not in answer, "u at the subsystem level:\n" + answer)
    check(last_menu(type_line("m")) == marked, "an invalid selection or u changed the menu")

    # ---- the register area with the DAC's bit 3 stuck
    text = run_register_area()
    msg, rid = result_of(text)
    check(msg == "DIAG COMPLETED, DataLineTstStepFail- DAC/DIAGTESTREG+0x001 exp/act 0x8/0x0",
          "the stuck DAC bit was not reported: " + msg)
    check(rid == "311", "the failure id is not 311: " + rid)
    areas = menu_items(last_menu(text))
    counted = [(name, failures) for _, _, name, _, failures in areas if failures is not None]
    check(counted == [("Registers", 1)], "failure counts other than the Registers area's one:\n" + text)
    text = type_line("t")
    tests = menu_items(text)
    check(len(tests) == 6, "the Registers area does not hold six tests:\n" + text)
    failed = [(name, rid, failures) for _, _, name, rid, failures in tests if failures is not None]
    check(len(failed) == 1 and failed[0][1:] == ("311", 1), "not the DAC test alone failed:\n" + text)
    check(all(rid == "Pass" for _, _, name, rid, failures in tests if failures is None),
          "a register test other than the DAC's did not pass:\n" + text)
    before = last_menu(text)
    answer = type_line("d")
    check("Can't go down any further" in answer and "MENU" not in answer, "d at the test level:\n" + answer)
    check(last_menu(type_line("m")) == before, "d changed the menu")
    entries = event_log_entries(type_line("A"))
    check(len(entries) == 1 and entries[0][0].endswith("TestId=311")
          and "DataLineTstStepFail- DAC/DIAGTESTREG+0x001" in entries[0][1],
          "the event log does not hold the DAC failure: %s" % entries)
    type_line("q")
    board.send("q")
    board.expect("\n-> ")

    # ---- the bit freed: the same run passes (leaving the console left diagnostic mode)
    answer = board.shell('boardRegisterSetStuckBit "DAC", "DIAGTESTREG", 0, 1, 3, -1')
    check("value = 0 " in answer, "the back door did not free the bit: " + answer)
    enter_diagnostic_mode()
    board.send("rsiMonitor")
    board.expect_any(PROMPTS)
    type_line("1")
    text = run_register_area()
    msg, rid = result_of(text)
    check((msg, rid) == ("DIAG COMPLETED, NO FAILURES", "Pass"), "the freed bit still failed: %s %s" % (msg, rid))
    check(all(failures is None for *_, failures in menu_items(last_menu(text))),
          "a failure count is left after the passing run:\n" + text)

    # ---- the run's log file: named with F, written only when debug is on
    text = type_line("F  C:/replog.txt")
    check("LOG FILE: C:/replog.txt   ERROR LOG: 1" in text, "the log file name is not shown:\n" + text)
    type_line("r")
    check(run_logs() == [], "a log file was written with debug off: %s" % run_logs())
    type_line("D")
    msg, _ = result_of(type_line("r"))
    check(msg == "DIAG COMPLETED, NO FAILURES", "the debug run: " + msg)
    logs = run_logs()
    check(len(logs) == 1, "no log file of the debug run: %s" % logs)
    with open(logs[0], encoding="latin-1") as f:
        written = f.read()
    check("DIAGNOSTIC EXECUTION begin" in written and "Executing --> DAC" in written
          and "DIAGNOSTIC EXECUTION finished" in written, "the log file does not hold the run:\n" + written)
    type_line("D")
    text = type_line("F")
    check("LOG FILE: <none>" in text, "F alone did not turn the log file off:\n" + text)
    type_line("q")

    # ---- the test monitor
    text = type_line("3")
    check("TEST MENU: (no menu)" in text, "no test monitor:\n" + text)
    check("Subsystem Key of '0' (zero) selects all subsystems" in type_line("?"), "the test monitor's help")
    check("Invalid command. Try again or get help with '?'." in type_line("9"), "key 9 was taken")
    type_line("D")
    text = type_line("351")
    check("Executing --> PhaseCal" in text, "351 did not run the phase calibration:\n" + text)
    check(result_of(text) == ("TEST COMPLETED, NO FAILURES", "Pass"), "the phase calibration: %s" % (result_of(text),))
    type_line("D")
    log_before = event_log_entries(type_line("A"))
    text = type_line("114")
    check(result_of(text) == ("TEST COMPLETED, NO FAILURES", "Pass"), "the NVRAM test: %s" % (result_of(text),))
    check(event_log_entries(type_line("A")) == log_before, "the event log changed under the NVRAM test")
    type_line("q")

    # ---- the event-log monitor
    text = type_line("4")
    check("ERROR LOG MENU:" in text and "There are 1 entries in the Event Log." in text,
          "the event-log monitor:\n" + text)
    type_line("q")
    board.send("q")
    board.expect("\n-> ")

    restart()
    after = session("w::HEADer OFF", "q::CH1:SCAle?")[0]
    if after != kept:
        scale_report()
    check(after == kept, "the channel scale changed over the NVRAM test: %s, was %s" % (after, kept))
    check(event_log_entries(board.shell("cvxErrorLogPrintAll")) == log_before,
          "the event log read back changed after the restart")

    # ---- the power-up monitor: the user power-up sequence as a request of its own
    enter_diagnostic_mode()
    board.send("rsiMonitor")
    board.expect_any(PROMPTS)
    text = type_line("2")
    check("POWERUP MENU:" in text and "ERROR LOG: 1\n" in text, "the power-up monitor:\n" + text)
    board.send("1")
    text = board.expect_any(PROMPTS, timeout=300)
    msg, rid = result_of(text)
    # The factory board passes every user-mode test: no failure, no new entry.
    check("POWERUP DIAGNOSTICS RESULTS:  ALL TESTS PASSED" in text, "the user power-up did not pass:\n" + text)
    check((msg, rid) == ("POWERUP COMPLETED, NO FAILURES", "Pass"),
          "the user power-up's result: %s, %s" % (msg, rid))
    check("#LOOPS:  1    LOG FILE: <none>   ERROR LOG: 1\n" in text,
          "the power-up menu does not show one loop and the event log unchanged:\n" + text)
    type_line("q")
    board.send("q")
    board.expect("\n-> ")
    end_board()
except BoardPtyError as e:
    fail(str(e))
print("repair console system test passed")
