#!/usr/bin/python3
"""The soak's own parts that can be wrong without a board: header notation,
argument grammars, the event classification, and that the command set read from
the source tree yields a set and a query for every group it does not leave out."""
import os
import random
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import settings_soak as soak  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def row(header, set_arg="NRf", param="-", binding="simple; -"):
    return soak.Row("test", header, set_arg, "NR3", param, binding)


class Headers(unittest.TestCase):
    CASES = [
        # notation, binding, param, every made header matches
        (":ACQuire:STOPAfter", "enum; -", "-", r"^:(ACQUIRE|ACQ|acquire|acq|ACQuire):(STOPAFTER|STOPA|stopafter|stopa|STOPAfter)$"),
        (":CH4:SCAle", "number; CH-1", "-", r"^:(CH|ch)[1-4]:(SCALE|SCA|scale|sca|SCAle)$"),
        (":ALIas[:STATE]", "action", "-", r"^:(ALIAS|ALI|alias|ali|ALIas)(:(STATE|state))?$"),
        ("(:HEADer|:HDR)", "action", "-", r"^:(HEADER|HEAD|header|head|HEADer|HDR|hdr)$"),
        (":DISplay:SCREENTExt:LABel8:NAMe", "number; LABel-1", "-", r"^:\w+:\w+:(LABEL|LAB|label|lab|LABel)[1-8]:\w+$"),
        (":TRIGger:A:LOGIc:PATtern:INPut:CH4", "enum; -; suffix=4", "-", r"CH4$|ch4$"),
        (":TRIGger:A:COMMunication:HDB?:PULSEForm", "enum; -; suffix=3 on HDB", "-", r":(HDB|hdb)3:"),
        (":TRIGger:A:LOGIc:INPut:CH?", "action", "by the suffix of CH: trigMgr_commonInputCh1 to trigMgr_commonInputCh3", r":(CH|ch)[1-3]$"),
        (":TRIGger:A:COMMunication:B3ZS:PULSEForm", "enum; -", "-", r":(B3ZS):"),
        (":MASK:USER(:SEG16|:MASK16):POINTS", "action", "-", r"^:\w+:\w+:(SEG|seg|MASK|mask)([1-9]|1[0-6]):\w+$"),
    ]

    def test_headers(self):
        rnd = random.Random(1)
        for notation, binding, param, pattern in self.CASES:
            r = row(notation, param=param, binding=binding)
            for _ in range(200):
                h = soak.make_header(rnd, r)
                self.assertRegex(h, pattern, notation)

    def test_short_form(self):
        for word, short in [("STOPAfter", "STOPA"), ("RUNSTop", "RUNST"), ("ECL", "ECL"), ("BYT_Nr", "BYT_N"),
                            ("DS2RATESymmetrical", "DS2RATES"), ("LINE_X", "LINE_X")]:
            self.assertEqual(soak.short_form(word), short)


class Arguments(unittest.TestCase):
    def setUp(self):
        self.params = {"p_long": soak.Param("p_long", "long", {"min": "2", "max": "10", "value": "4"}),
                       "p_float": soak.Param("p_float", "float", {"min": "-1.0", "max": "1.0", "value": "0"}),
                       "p_str": soak.Param("p_str", "string", {"maxlen": "5"})}
        self.gen = soak.Gen(self.params, {}, {"EnumsX": ["ONE", "TWO"]})

    def made(self, set_arg, param, n=200):
        r = row(":A", set_arg, "`%s`" % param)
        node = soak.parse_grammar(set_arg)
        rnd = random.Random(2)
        return [self.gen.make(rnd, node, r, [0]) for _ in range(n)]

    def test_numbers_in_range(self):
        for text in self.made("NRf", "p_long"):
            self.assertTrue(2 <= int(text) <= 10, text)
        for text in self.made("NRf", "p_float"):
            self.assertTrue(-1.0 <= float(text) <= 1.0, text)

    def test_strings_fit(self):
        for text in self.made("string (max 256)", "p_str"):
            self.assertRegex(text, r'^"[^"]{0,5}"$')

    def test_grammars(self):
        cases = [
            ("RUNSTop=ACQbuttonStop | SEQuence=ACQsingleSeq", r"^(RUNST(OP)?|SEQ(UENCE)?)$"),
            ("NRf | enumeration INFInite", r"^(INFI(NITE)?|[0-9.e+-]+)$"),
            ("NRf, NRf, NRf", r"^[-0-9.e+]+, [-0-9.e+]+, [-0-9.e+]+$"),
            ("source enumeration on EnumsX, [source enumeration on EnumsX]...", r"^(ONE|TWO)(, (ONE|TWO))*$"),
            ("label string (max 50), body: string (max 276) | block (max 276 bytes)", r'^"[^"]*", ("[^"]*"|#1\d\w+)$'),
            ("enumeration on EnumsTrigSlopeTypes: RISe=TRIGslopePositive | FALL=TRIGslopeNegative", r"^(RIS(E)?|FALL)$"),
            ("identifier number, step NRf, [element NRf]", r"^[-0-9.e+]+, [-0-9.e+]+(, [-0-9.e+]+)?$"),
        ]
        for grammar, pattern in cases:
            for text in self.made(grammar, "p_float", 50):
                self.assertRegex(text, re.compile(pattern, re.I), grammar)

    def test_curve_blocks_are_not_made(self):
        r = row(":CURVe", "curve block (chunk 1024)")
        with self.assertRaises(ValueError):
            self.gen.check(soak.parse_grammar(r.set_arg), r)


class Events(unittest.TestCase):
    def test_classification(self):
        table = soak.read_event_table(SOURCE)
        self.assertEqual(table[221], "Settings conflict")
        for code, text, fine in [(221, "Settings conflict; level", True), (222, "Data out of range", True),
                                 (2244, "Source waveform is not active", True), (350, "Queue overflow", True),
                                 (113, "Undefined header", True),
                                 (102, "Syntax error", False), (120, "Numeric data error; Invalid", True), (310, "System error", False),
                                 (600, "Internal warning", False), (410, "Query INTERRUPTED", False),
                                 (9999, "nothing", False), (221, "Data out of range", False)]:
            self.assertEqual(soak.event_fault(code, text, table) is None, fine, (code, text))

    def test_task_states(self):
        answer = ["NAME ENTRY TID PRI STATUS", "tmgr 0x1 0x2 100 PEND", "acqExec 0x1 0x3 90 SUSPEND",
                  "dsy 0x1 0x4 90 DELAY+S", "log 0x1 0x5 200 READY", "x 0x1 0x6 10 PEND+T"]
        self.assertEqual([l.split()[0] for l in soak.stopped_tasks(answer)], ["acqExec", "dsy"])


class StatusCheck(unittest.TestCase):
    """The check's reading of *ESR? against :ALLEv?, on a scripted instrument."""

    class Gpib:
        def __init__(self, esr, events):
            self.answers = {"*IDN?": "MVL,X,0,1", "*ESR?": str(esr), ":ALLEv?": events}

        def query(self, message, *_):
            return self.answers[message]

    class Board:
        def ask(self, *_):
            return ["NAME ENTRY TID PRI STATUS"]

        def printed_since(self, mark, _):
            return [], mark

    def check(self, esr, events, interrupted):
        s = soak.Soak.__new__(soak.Soak)
        s.gpib, s.board, s.printed_to = self.Gpib(esr, events), self.Board(), 0
        s.interrupted, s.counts = interrupted, __import__("collections").Counter()
        s.cmds = type("Cmds", (), {"events": soak.read_event_table(SOURCE)})()
        s.check_acquisitions = lambda final: None
        s.check()
        return s.counts

    def test_query_error_bit(self):
        interrupted = '410,"Query INTERRUPTED"'
        # A slow answer that the soak's *IDN? interrupted explains the bit.
        self.assertEqual(self.check(4, interrupted, 1)["slow answers"], 1)
        for esr, events, why in [(4, '0,"No events to report - queue empty"', "shows a query error"),
                                 (4, interrupted, "query error 410"),
                                 (8, '0,"No events to report - queue empty"', "device-dependent error")]:
            with self.assertRaises(soak.SoakFailure) as failure:
                self.check(esr, events, 0)
            self.assertIn(why, str(failure.exception))


class TablePass(unittest.TestCase):
    """The table pass reads the events after every command; the final check must
    not then meet a latched *ESR? bit whose event the pass already read."""

    class Instrument:
        """*ESR? latches bits until read, :ALLEv? hands the queue over. A slow
        query's answer is still pending when the soak's *IDN? comes: 410."""
        IDN = "MVL,X,0,1"

        def __init__(self, stray_answer=False):
            self.esr, self.queue, self.lines, self.pending = 0, [], [], False
            self.stray_answer = stray_answer

        def event(self, code, text, bit):
            self.esr |= bit
            self.queue.append('%d,"%s"' % (code, text))

        def write(self, message):
            if self.pending:
                self.pending = False
                self.event(410, "Query INTERRUPTED", 0x04)
            if message == ":SLOW?":
                self.pending = True
            elif message == ":FAST?":
                self.lines.append("1")
                self.pending = self.stray_answer   # a second answer line nobody asked for
            elif message == "*IDN?":
                self.lines.append(self.IDN)
            elif message == "*ESR?":
                self.lines.append(str(self.esr))
                self.esr = 0
            elif message == ":ALLEv?":
                self.lines.append(",".join(self.queue) or '0,"No events to report - queue empty"')
                self.queue = []
            elif message == "*OPC?":
                self.lines.append("1")

        def read_line(self, *_):
            if not self.lines:
                raise soak.NoAnswer("no answer")
            return self.lines.pop(0)

        def query(self, message, *_):
            self.write(message)
            return self.read_line()

    def soak_on(self, instrument):
        s = soak.Soak.__new__(soak.Soak)
        s.gpib, s.board, s.printed_to = instrument, StatusCheck.Board(), 0
        s.interrupted, s.counts, s.sent, s.history = 0, __import__("collections").Counter(), 0, []
        s.args = type("Args", (), {"log": None, "answer_wait": 0})()
        s.idn = instrument.IDN
        s.cmds = type("Cmds", (), {"events": soak.read_event_table(SOURCE)})()
        s.check_acquisitions = lambda final: None
        return s

    def test_a_slow_answer_read_in_the_pass_leaves_the_check_clean(self):
        s = self.soak_on(self.Instrument())
        self.assertEqual(s.refused(":SLOW?"), [])
        self.assertEqual(s.counts["slow answers"], 1)
        s.check()

    def test_a_query_error_no_slow_answer_explains_fails_the_pass(self):
        s = self.soak_on(self.Instrument(stray_answer=True))
        with self.assertRaises(soak.SoakFailure) as failure:
            s.refused(":FAST?")
        self.assertIn('410,"Query INTERRUPTED"', str(failure.exception))


class TheCommandSet(unittest.TestCase):
    def test_every_group_has_sets_and_queries(self):
        cmds = soak.CommandSet(SOURCE)
        groups = {r.group for r in cmds.rows} - set(soak.EXCLUDED_GROUPS)
        self.assertEqual({r.group for r in cmds.sets} | {"statusError"}, groups | {"statusError"})
        self.assertEqual({r.group for r in cmds.queries}, groups)
        rnd = random.Random(3)
        for r in cmds.sets:
            text = cmds.set_command(rnd, r)
            self.assertRegex(text, r"^[:*][A-Za-z0-9_:]+( .+)?$", r.header)
            self.assertNotIn(";", text.replace('";"', ""))
        # The twins line makes the older trigger names.
        self.assertIn(":TRIGger:MAIn:EDGE:SOUrce", {r.header for r in cmds.sets})


if __name__ == "__main__":
    unittest.main()
