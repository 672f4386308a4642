#!/usr/bin/env python3
"""The outside libraries and the shell's stand-ins through the caller program
(outsidecaller), each box a real window: headless through the test socket (mode
"headless": scripted calls, boxes answered by injected keys and clicks, the
programs the shell starts), or on a private Xvfb with xdotool clicks and xwd
captures (mode "xvfb"). Every wait has a bound."""
import ctypes
import os
import re
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "win32", "display", "tests"))
from screen_lib import Fixture, check, read_ppm, run_mode, wait_for  # noqa: E402

MODE, CALLER, WINDOWLESS, TMP = sys.argv[1:5]
# The viewers outlive the caller that started them: they come to this process, which
# ends and reaps them (PR_SET_CHILD_SUBREAPER), leaving no zombie behind.
ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)

VK_RETURN, VK_SHIFT, VK_ESCAPE = 0x0D, 0x10, 0x1B


class Caller(Fixture):
    """outsidecaller on a data root (drive C:) and an empty registry of its own."""

    def __init__(self, workdir, env_extra=None, program=CALLER, args=()):
        self.data = os.path.join(workdir, "data")
        os.makedirs(self.data, exist_ok=True)
        env = dict(MVL_DATA_ROOT=self.data, MVL_REGISTRY_DIR=os.path.join(workdir, "registry"))
        env.update(env_extra or {})
        super().__init__(program, workdir, env, args=args, drop=("MVL_OUTSIDE_SCRIPT", "MVL_FILE_ASSOC"))
        self.serial = 0

    def result(self, ident, bound=30.0):
        prefix = "%s " % ident
        line = wait_for(lambda: next((l for l in self.lines() if l.startswith(prefix)), None),
                        "result %s" % ident, bound)
        return line[len(prefix):]

    def has_result(self, ident):
        return any(l.startswith("%s " % ident) for l in self.lines())

    def run(self, how, call):
        """Starts a call ("do" or "thread"); its id."""
        self.serial += 1
        check(self.ask("%s %d %s" % (how, self.serial, call)) == "ok", "%s %s" % (how, call))
        return self.serial

    def call(self, call, how="do"):
        return self.result(self.run(how, call))

    def after(self, ms, call):
        self.serial += 1
        check(self.ask("after %d %d %s" % (ms, self.serial, call)) == "ok", "after %s" % call)
        return self.serial

    def records(self):
        return self.ask("outside calls", multi=True)[:-1]

    def box(self, text_part, bound=30.0):
        """The dialog whose static or title holds text_part, with its controls by id."""
        def find():
            ws = self.windows()
            for w in ws:
                if w["visible"] and text_part in w["text"] and w["cls"] in ("Static", "#32770"):
                    dlg = w if w["cls"] == "#32770" else None
                    if dlg is None:
                        l, t, r, b = w["rect"]
                        dlgs = [d for d in ws if d["cls"] == "#32770" and d["visible"]
                                and d["rect"][0] <= l and d["rect"][2] >= r and d["rect"][1] <= t]
                        dlg = dlgs[-1] if dlgs else None
                    if dlg:
                        # The list gives each top-level window followed by its own
                        # children: the dialog's are the entries after it that lie
                        # within it (another window's children may lie there too).
                        l, t, r, b = dlg["rect"]
                        kids = {}
                        for k in ws[ws.index(dlg) + 1:]:
                            if not (k["rect"][0] >= l and k["rect"][2] <= r and k["rect"][1] >= t
                                    and k["rect"][3] <= b) or k["cls"] == "#32770":
                                break
                            kids.setdefault(k["id"], k)
                        return dlg, kids
            return None
        return wait_for(find, "a box with %r" % text_part, bound)

    def boxes(self):
        return [w for w in self.windows() if w["cls"] == "#32770" and w["visible"]]

    def click(self, w):
        l, t, r, b = w["rect"]
        check(self.ask("click 0 %d %d" % ((l + r) // 2, (t + b) // 2)) == "ok", "click %s" % w["text"])
        # Injected input goes to the window that holds the capture when it is
        # injected: the next click waits until the button has taken this one.
        self.idle()

    def key(self, vk, shift=False):
        if shift:
            self.ask("key %d down" % VK_SHIFT)
        self.ask("key %d down" % vk)
        self.ask("key %d up" % vk)
        if shift:
            self.ask("key %d up" % VK_SHIFT)

    def type(self, text):
        for ch in text:
            if ch.isalpha():
                self.key(ord(ch.upper()), shift=ch.isupper())
            elif ch.isdigit():
                self.key(ord(ch))
            elif ch == ".":
                self.key(0xBE)
            else:
                raise ValueError(ch)

    def stop(self):
        # The programs it started (the viewers) are entered in its private runtime:
        # end those still running there, each checked to be ours by its environment.
        runtime = os.path.join(self.workdir, "runtime")
        procs = os.path.join(runtime, "procs")
        mark = ("MVL_WIN32_RUNTIME=" + runtime).encode() + b"\0"
        pids = [int(n) for n in (os.listdir(procs) if os.path.isdir(procs) else []) if n.isdigit()]
        pids = [p for p in pids if p != self.proc.pid]
        ours = []
        for pid in pids:
            try:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    if mark in f.read():
                        ours.append(pid)
            except OSError:
                pass
        super().stop()
        for pid in ours:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for pid in pids:
            try:
                os.waitpid(pid, 0)  # now this process's (or not ours: refused)
            except ChildProcessError:
                pass


def notify(c):
    main = [w for w in c.windows() if w["cls"] == "OutsideCaller"][0]["hwnd"]
    # A scripted answer: returned and recorded with the parent, nothing shown.
    c.ask("outside script Confirmer 7")
    check(c.call("Confirmer main|221") == "7", "scripted Confirmer answers 7")
    c.idle()
    check(not c.boxes(), "a scripted call shows nothing")
    check("Confirmer(%s, 221) -> 7 scripted" % main in c.records(), "recorded with the parent: %s" % c.records())
    log = open(os.path.join(c.workdir, "runtime", "outside.log")).read()
    check(re.search(r"^\d+ Confirmer\(%s, 221\) -> 7 scripted$" % main, log, re.M), "record file: %r" % log)

    # Open, seen by a timer of the caller, ended by CloseNotificationWith(6).
    ident = c.run("do", "Confirmer main|218")
    dlg, kids = c.box("Run autoset")
    check(kids[6]["visible"] and kids[7]["visible"] and not kids[1]["visible"], "Yes and No shown")
    seen = c.result(c.after(50, "Visible"))
    check(seen == "218 1", "the timer sees 218: %s" % seen)
    c.result(c.after(50, "CloseWith 6"))
    check(c.result(ident) == "6", "CloseNotificationWith(6) answers it")
    check(c.call("Visible") == "-1 0", "none once closed")
    check("CloseNotificationWith(6) -> done" in c.records(), "close recorded")

    # Clicked: No is 7, Yes is 6; a number we lack is "Message <n>".
    ident = c.run("do", "Confirmer main|999")
    dlg, kids = c.box("Message 999")
    c.click(kids[7])
    check(c.result(ident) == "7", "No answers 7")

    # From a worker thread: the box has that thread's loop; the caller's thread
    # goes on meanwhile.
    ident = c.run("thread", "ConfirmerNotification main|The trigger was lost.|trigger_level|2")
    dlg, kids = c.box("trigger was lost")
    check(c.call("Visible") == "-1 1", "the main thread answers while the worker's box is open")
    c.click(kids[6])
    check(c.result(ident) == "6", "worker's Yes answers 6")
    check(any(r.startswith('ConfirmerNotification(%s, "The trigger was lost.", "trigger_level", 2) -> 6' % main)
              for r in c.records()), "worker's call recorded")

    # A message with a text put in: the path in its place; one button.
    ident = c.run("do", "NotifyMessageEx none|2|224|1|C:\\MvlScope\\images")
    dlg, kids = c.box("could not be entered in the registry: C:\\MvlScope\\images")
    check(kids[1]["visible"] and not kids[6]["visible"], "one OK button")
    c.key(VK_RETURN)
    check(c.result(ident) == "1", "OK answers 1")
    check('NotifyMessageEx(0, 2, 224, 1, null, "C:\\MvlScope\\images") -> 1' in c.records(), "Ex recorded")

    # Informer: OK by Enter.
    ident = c.run("do", "Informer main|252")
    c.box("No failure log")
    c.key(VK_RETURN)
    check(c.result(ident) == "done", "Informer returns once closed")

    # The timed message: returns at once, closes itself.
    check(c.call("Timed main|234") == "returned", "TimedDisplayNotification returns at once")
    c.box("Another application is running")
    check(c.call("Visible") == "-1 0", "the timed message is no question on screen")
    wait_for(lambda: not c.boxes(), "the timed message closing itself", 15)
    check("TimedDisplayNotification(%s, 234) -> shown" % main in c.records(), "timed recorded")


def keyboard(c):
    ident = c.run("do", "ShowKeyBoard edit|Screen Text|abc|2|2")
    dlg, kids = c.box("Screen Text")
    c.type("X")
    c.key(VK_RETURN)
    check(c.result(ident) == '1 "abXc"', "typed X at 2 and Enter")
    ident = c.run("do", "ShowKeyBoard edit|Screen Text|abc|2|2")
    dlg, kids = c.box("Screen Text")
    c.type("Q")
    c.click(kids[2])
    check(c.result(ident) == '0 "abc"', "Cancel leaves the text")
    # Closed from a timer while open.
    ident = c.run("do", "ShowKeyBoard edit|Instrument Setup|xyz|0|3")
    c.box("Instrument Setup")
    c.after(50, "EndKeyBoardDlg")
    got = c.result(ident)
    check(not got.startswith("1 ") and got.endswith('"xyz"'), "EndKeyBoardDlg ends it, not accepted: %s" % got)
    c.ask("outside script ShowKeyBoard 1 scripted text")
    check(c.call("ShowKeyBoard edit|Screen Text|abc|0|0") == '1 "scripted text"', "scripted keyboard")

    ident = c.run("do", "ShowQuorrimel edit|Left Margin|")
    dlg, kids = c.box("Left Margin")
    c.click(kids[315])
    c.click(kids[326])
    c.click(kids[1])
    got = c.result(ident)
    check(got == '1 "5k"', "keyed 5 and k: %s" % got)
    check(any(r.startswith('ShowQuorrimel(') and '0xFFFFFFFF, {0 "" "" "" "" "" "" "" ""}) -> 1 "5k"' in r
              for r in c.records()), "key pad recorded with its configuration")
    ident = c.run("do", "ShowQuorrimel edit|Top Margin|7")
    c.box("Top Margin")
    c.after(50, "EndQuorrimelDlg")
    check(not c.result(ident).startswith("1 "), "EndQuorrimelDlg ends it")


def save(c):
    setups = os.path.join(c.data, "MvlScope", "setups")
    ident = c.run("do", "SaveInstOCW main")
    dlg, kids = c.box("Save Instrument Setup")
    c.type("first")
    c.key(VK_RETURN)
    check(c.result(ident) == '1 "C:\\MvlScope\\setups\\first.set"', "full path under the setups folder")
    check(os.path.isdir(setups), "the folder exists")
    ident = c.run("do", "RecallInstOCW main")
    c.box("Recall Instrument Setup")
    c.after(50, "EndSaveDlg")
    check(c.result(ident) == '0 ""', "EndSaveDlg ends it with 0")
    # Deleted by the library itself, chosen in its list.
    for name in ("keep.set", "gone.set"):
        open(os.path.join(setups, name), "w").write("set-up\n")
    ident = c.run("do", "DeleteInstOCW main")
    dlg, kids = c.box("Delete Instrument Setup")
    c.type("gone")
    c.key(VK_RETURN)
    check(c.result(ident) == '1 "C:\\MvlScope\\setups\\gone.set"', "delete answers the name")
    check(not os.path.exists(os.path.join(setups, "gone.set")) and os.path.exists(os.path.join(setups, "keep.set")),
          "only the chosen file deleted")
    # A script's name is a plain name in the folder, never a path out of it.
    for bad in ("..\\..\\outside", "C:\\x.set", "a/b"):
        c.ask("outside script SaveInstOCW 1 " + bad)
        check(c.call("SaveInstOCW main") == '0 ""', "name %r refused" % bad)
    # To open, the file must be there.
    c.ask("outside script RecallInstOCW 1 nothere")
    check(c.call("RecallInstOCW main") == '0 ""', "a missing set-up is no choice")
    c.ask("outside script RecallInstOCW 1 keep")
    check(c.call("RecallInstOCW main") == '1 "C:\\MvlScope\\setups\\keep.set"', "an existing one is")
    c.ask("outside script ExportOCW 1 shot.jpg")
    check(c.call("ExportOCW main") == '1 "C:\\MvlScope\\data\\shot.jpg" 2', "export path and type")
    # Save all without an instrument to reach: the folder choice recorded with the
    # flag, then one error box naming the first reference.
    c.ask("outside script SaveAllWaveformsOCW 1")
    ident = c.run("do", "SaveAllWaveformsOCW main|1")
    c.box("REF1 was not saved: the instrument cannot be reached.")
    c.key(VK_RETURN)
    check(c.result(ident) == "done", "save all returns after its error box")
    recs = c.records()
    check(any(r.startswith("SaveAllWaveformsOCW(")
              and r.endswith(', 1) -> folder "C:\\MvlScope\\waveforms" saved none failed at REF1 scripted')
              for r in recs), "folder and flag recorded: %s" % recs)
    check([r for r in recs if r.startswith("SaveAllWaveformsError(")]
          == ['SaveAllWaveformsError(265, "REF1 was not saved: the instrument cannot be reached.") -> shown'],
          "one error box recorded: %s" % recs)
    # EndSaveDlg ends its folder choice as it ends the other dialogs: nothing saved, no box.
    ident = c.run("do", "SaveAllWaveformsOCW main|0")
    c.box("Save All Waveforms")
    c.after(50, "EndSaveDlg")
    check(c.result(ident) == "done", "EndSaveDlg ends the folder choice")
    recs = c.records()
    check(any(r.startswith("SaveAllWaveformsOCW(") and r.endswith(", 0) -> cancelled") for r in recs),
          "the ended choice recorded: %s" % recs)
    check(len([r for r in recs if r.startswith("SaveAllWaveformsError(")]) == 1, "no box after it: %s" % recs)


def shell(c):
    os.makedirs(os.path.join(c.data, "d"))
    open(os.path.join(c.data, "d", "a;b.txt"), "w").write("first line; of the log\nsecond\n")
    check(c.call("WinExec notepad.exe C:\\d\\a;b.txt|1") == "33", "WinExec starts notepad")
    wait_for(lambda: 'notepad: 1 argument(s), file "C:\\d\\a;b.txt", read 30 bytes' in c.lines(), "notepad's file")
    shown = wait_for(lambda: (lambda r: r if r != "none" else None)(c.call("FindWindowText Notepad")), "notepad")
    check(shown.startswith('"a;b.txt - Notepad" 1'), "notepad's window: %s" % shown)
    c.call("Close Notepad")
    procs = os.path.join(c.workdir, "runtime", "procs")
    before = set(os.listdir(procs))
    mark = len(c.lines())
    check(c.call("WinExec foo.exe|1") == "2", "no such program: 2")
    check(not [l for l in c.since(mark) if not l.startswith(str(c.serial) + " ")], "nothing started")
    check(set(os.listdir(procs)) <= before, "no process entered: %s" % (set(os.listdir(procs)) - before))
    recs = c.records()
    check('WinExec("notepad.exe C:\\d\\a;b.txt", 1) -> 33' in recs and 'WinExec("foo.exe", 1) -> 2' in recs,
          "WinExec recorded: %s" % recs[-4:])

    document = b"%PDF-1.4 the instrument's data sheet\n"
    open(os.path.join(c.data, "sheet.pdf"), "wb").write(document)
    check(int(c.call("ShellExecute open|C:\\sheet.pdf|3")) > 32, "ShellExecute opens the document")
    wait_for(lambda: "MvlDocView: shown 3" in c.lines(), "the document viewer maximised")
    check('docview: file "C:\\sheet.pdf", read %d bytes' % len(document) in c.lines(), "the viewer's document")
    style = c.call("FindWindowText MvlDocView").split()[-1]
    check(int(style, 16) & 0x01000000, "maximised style %s" % style)
    c.call("Close MvlDocView")
    check(c.call("ShellExecute open|C:\\nothing.pdf|1") == "2", "a missing document: 2")
    open(os.path.join(c.data, "x.zzz"), "w").write("?")
    check(c.call("ShellExecute open|C:\\x.zzz|1") == "31", "no program for the extension: 31")

    check(c.call("Splash") == "1 240x120", "the splash library's own picture")

    # The folder browser: Enter takes the folder shown, Cancel none; scripted too.
    ident = c.run("do", "Browse Choose a directory|16")
    dlg, kids = c.box("Choose a directory")
    check(kids[503]["visible"], "the edit box of flag 0x10")
    c.click(kids[2])
    check(c.result(ident) == "none", "Cancel gives none")
    ident = c.run("do", "Browse Choose a directory|16")
    c.box("Choose a directory")
    c.key(VK_RETURN)
    got = c.result(ident)
    check(got.startswith('1 "C:\\') and len(got.split('"')[1]) <= 260, "a path: %s" % got)
    c.ask("outside script SHBrowseForFolder 1 C:\\d")
    check(c.call("Browse Choose a directory|16") == '1 "C:\\d" "d"', "scripted browse")
    c.ask("outside script SHBrowseForFolder 1 C:\\" + "x" * 300)
    check(c.call("Browse Choose a directory|16") == "none", "a path over 260 characters is none")


def help_viewer(c):
    """The help library's calls: the viewer started by name, its windows found and
    changed from the caller's process. The list entry of each help window."""
    check(c.call("HelpStart  -wOverview -n394100 C:\\MvlScope\\Pellick1.HLP") == "1", "viewer started")
    wait_for(lambda: 'WINHLP32: window "Overview" topic "394100" file "C:\\MvlScope\\Pellick1.HLP"' in c.lines(),
             "the viewer's arguments")
    found = wait_for(lambda: (lambda r: r if not r.startswith("0") else None)(c.call("HelpWindows")), "help window")
    parts = found.split()
    check(parts[0] == "1", "one help window: %s" % found)
    hwnd, pid, style, module = parts[1], int(parts[2]), int(parts[3], 16), " ".join(parts[4:])
    check(pid != c.proc.pid and pid > 0, "its own process")
    check(module.upper().endswith("WINHLP32.EXE"), "module %s" % module)
    check(style & 0x30000 == 0x30000, "minimise and maximise boxes at first")
    return hwnd


def strip_and_restore(c, hwnd):
    ok, style = c.call("StripMinMax " + hwnd).split()
    check(ok == "1" and int(style, 16) & 0x30000 == 0, "boxes removed: %s" % style)
    check(c.call("ShowOther %s|6" % hwnd) == "1 1", "minimised")
    check(c.call("ShowOther %s|9" % hwnd) == "0 1", "restored")


def winhelp(c):
    check(c.call("WinHelp C:\\MvlScope\\Pellick1.HLP|1|394102") == "1", "WinHelp HELP_CONTEXT")
    wait_for(lambda: 'WINHLP32: window "Overview" topic "394102" file "C:\\MvlScope\\Pellick1.HLP"' in c.lines(),
             "WinHelp's viewer")
    check(c.call("WinHelp C:\\MvlScope\\Pellick1.HLP|11|0") == "1", "WinHelp HELP_FINDER")
    wait_for(lambda: 'WINHLP32: window "main" topic "" file "C:\\MvlScope\\Pellick1.HLP"' in c.lines(),
             "the contents viewer")


def windowless(workdir):
    w = Caller(os.path.join(workdir, "windowless"), program=WINDOWLESS,
               args=("Umbrevast already running.", "Error:783"))
    with w:
        dlg, kids = w.box("Umbrevast already running.")
        check(dlg["text"] == "Error:783", "caption %s" % dlg["text"])
        check(not any(l.startswith("returned") for l in w.lines()), "still waiting while shown")
        # Enter's key-down ends the box and so the program, which may be gone before
        # it answers: the line is sent without waiting, and no key-up follows.
        w.conn.sendall(b"key %d down\n" % VK_RETURN)
        wait_for(lambda: "returned 1" in w.lines(), "Tornavel returning when closed")
        wait_for(lambda: w.proc.poll() is not None, "the program ending")


def script_file(workdir):
    script = os.path.join(workdir, "script.txt")
    open(script, "w").write("# answers\nConfirmer 6\nRecallMaskOCW 0\nTornavel 1\n")
    d = os.path.join(workdir, "scripted")
    os.makedirs(d)
    with Caller(d, {"MVL_OUTSIDE_SCRIPT": script}) as c:
        check(c.call("Confirmer main|220") == "6", "the script file's answer")
        check(c.call("RecallMaskOCW main") == '0 ""', "a scripted cancel")
        check(c.call("Tornavel Text|Error:790|16") == "1", "scripted Tornavel")
        c.idle()
        check(not c.boxes(), "nothing shown")


def headless(workdir):
    os.makedirs(os.path.join(workdir, "main"))
    with Caller(os.path.join(workdir, "main")) as c:
        notify(c)
        keyboard(c)
        save(c)
        shell(c)
        hwnd = help_viewer(c)
        strip_and_restore(c, hwnd)
        winhelp(c)
    windowless(workdir)
    script_file(workdir)


def on_xvfb(workdir, srv):
    os.makedirs(os.path.join(workdir, "main"))
    with Caller(os.path.join(workdir, "main"), srv.env) as c:
        # The box on the server: its text and Yes/No in the capture; a real click.
        ident = c.run("do", "Confirmer main|221")
        dlg, kids = c.box("All measurement rows")
        c.idle()
        l, t, r, b = dlg["rect"]

        # The display thread shows a change after the program is idle: captures
        # are taken until they show it.
        def shot_until(pred, what):
            return wait_for(lambda: (lambda s: s if pred(s) else None)(read_ppm(srv.xwd())), what, 15)

        # The caption bar is ours (navy) and the buttons face-coloured.
        shot = shot_until(lambda s: s[t + 10][(l + r) // 2] == (0, 0, 128), "the box's caption on screen")
        for wid in (6, 7):
            kl, kt, kr, kb = kids[wid]["rect"]
            check(shot[kt + 3][kl + 3] == (192, 192, 192), "button %d on screen" % wid)
        text = kids[101]["rect"]
        dark = sum(1 for y in range(text[1], text[3]) for x in range(text[0], text[2]) if shot[y][x] == (0, 0, 0))
        check(dark > 50, "the text is drawn (%d text pixels)" % dark)
        kl, kt, kr, kb = kids[6]["rect"]
        srv.xdo("mousemove", str((kl + kr) // 2), str((kt + kb) // 2), "click", "1")
        check(c.result(ident) == "6", "an xdotool click on Yes answers 6")
        shot_until(lambda s: s[t + 10][(l + r) // 2] != (0, 0, 128), "the box gone from the screen")

        # The help viewer's window: its boxes, then stripped; minimised and back.
        hwnd = help_viewer(c)
        wins = wait_for(lambda: srv.search("--name", "Help - Overview"), "the help window on the server")
        check(wins, "the viewer shows its window")

        def caption_boxes(shot):
            # The boxes left of the close box (face-coloured squares) on the
            # viewer's caption at (200, 60), 400 wide.
            y = 60 + 3 + 7
            return [x for x in range(200 + 400 - 3 - 50, 200 + 400 - 3 - 18) if shot[y][x] == (192, 192, 192)]

        def shot_when(pred, what):
            return wait_for(lambda: (lambda s: s if pred(s) else None)(read_ppm(srv.xwd())), what, 15)

        shot_when(lambda s: len(caption_boxes(s)) > 10, "minimise and maximise boxes drawn")
        strip_and_restore_steps(c, srv, hwnd, caption_boxes, shot_when)


def strip_and_restore_steps(c, srv, hwnd, caption_boxes, shot_when):
    ok, style = c.call("StripMinMax " + hwnd).split()
    check(ok == "1", "frame change")
    shot_when(lambda s: not caption_boxes(s), "the boxes gone from the caption")
    check(c.call("ShowOther %s|6" % hwnd) == "1 1", "minimised")
    shot_when(lambda s: s[60 + 10][400] != (0, 0, 128), "the minimised window off the screen")
    check(c.call("ShowOther %s|9" % hwnd) == "0 1", "restored")
    shot_when(lambda s: s[60 + 10][400] == (0, 0, 128) and not caption_boxes(s), "restored without its boxes")


sys.exit(run_mode(MODE, TMP, "outside", headless, on_xvfb))
