#!/usr/bin/python3
"""Enumeration queries answer every value their setting can hold: on a booted
instrument with the video trigger, each setting is put to each value it can hold
(through its remote command, or the service command :PARAMString for values no
command sets) and its query must answer, within 2 s, the keyword the command set
names for that value, or, for a value no keyword names, answer nothing and leave
event 220 in the event queue. Values the settings cannot hold are refused and the
query keeps answering the value before.

The keywords below are the command set's keyword tables (long forms, as the
queries answer them with :VERBose ON); they are written here, not read from the
firmware's tables. Exit status 0: every case as expected; 1: the failures (listed).
"""
import argparse
import os
import re
import socket
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import settings_soak  # noqa: E402

ANSWER_SECONDS = 2.0
NO_KEYWORD = 220   # the query's event for a value no keyword names


def param(name, enumerator, element=None):
    """The service command that puts ENUMERATOR (by name) into parameter NAME."""
    if element is None:
        return ':PARAMString "%s","%s"' % (name, enumerator)
    return ':PARAMString:ELEMent "%s",%d,"%s"' % (name, element, enumerator)


def keyword_cases(query, sets):
    """(sets, query, keyword) for each SET_COMMAND -> KEYWORD pair."""
    return [([s], query, k) for s, k in sets]


def cases():
    c = []
    # Histogram display: LINEAr, LOG, OFF; the mode's ON has no keyword.
    c += keyword_cases(":HIStogram:DISplay?", [(":HIStogram:DISplay LINEAr", "LINEAR"),
                                               (":HIStogram:DISplay LOG", "LOG"),
                                               (":HIStogram:DISplay OFF", "OFF")])
    c += [([":HIStogram:MODe HORizontal"], ":HIStogram:DISplay?", NO_KEYWORD),
          ([":HIStogram:MODe OFF"], ":HIStogram:DISplay?", "OFF")]
    # Screen cursor style: LINE_X, LINES, X only.
    c += keyword_cases(":CURSor:SCREEN:STYle?", [(":CURSor:SCREEN:STYle LINE_X", "LINE_X"),
                                                 (":CURSor:SCREEN:STYle LINES", "LINES"),
                                                 (":CURSor:SCREEN:STYle X", "X")])
    c += [([param("cursorMgr_screenTickType", "CURSORscreen")], ":CURSor:SCREEN:STYle?", "X")]
    # Amplitude units: BASe only, under three headers.
    for q in (":CURSor:HBArs:UNIts?", ":CURSor:PAIred:UNIts?", ":CURSor:SPLit:UNIts?"):
        c += [([":CURSor:SPLit:UNIts BASe"], q, "BASE"),
              ([param("cursorMgr_amplitudeUnits", "CURSORhbar")], q, "BASE")]
    # Roll: ON and AUTO are one setting, answered AUTO.
    c += keyword_cases(":HORizontal:ROLL?", [(":HORizontal:ROLL AUTO", "AUTO"), (":HORizontal:ROLL OFF", "OFF"),
                                             (":HORizontal:ROLL ON", "AUTO")])
    c += [([":HORizontal:ROLL OFF", param("acqMgr_rollMode", "ON")], ":HORizontal:ROLL?", "OFF")]
    # Frames overlay.
    c += keyword_cases(":HORizontal:TREVanish:MULtipleframes:MODe?",
                       [(":HORizontal:TREVanish:MULtipleframes:MODe OVERlay", "OVERLAY"),
                        (":HORizontal:TREVanish:MULtipleframes:MODe OFF", "OFF")])
    # Mask autoset standard: keywords of the standard-mask list; the masks no
    # keyword names (video and 10BASE-T) answer the event.
    c += keyword_cases(":MASK:AUTOSet:STANdard?", [(":MASK:AUTOSet:STANdard OC12", "OC12"),
                                                   (":MASK:AUTOSet:STANdard E4_0", "E4_0"),
                                                   (":MASK:AUTOSet:STANdard STM1E_1", "STM1E_1"),
                                                   (":MASK:AUTOSet:STANdard NONe", "NONE")])
    for e in ("MASKVidD2", "MASKVidD1", "MASKVid422", "MASK10BTIdle", "MASK10BTLink", "MASKVid292M", "MASKVidDVB",
              "MASK10BTExtMAU", "MASK10BTIntMAU"):
        c += [([param("maskAutoset_selection", e)], ":MASK:AUTOSet:STANdard?", NO_KEYWORD)]
    # Serial-trigger line codes of the user and the standard mask; Manchester has no keyword.
    codes = ["AMI", "HDB3", "B3ZS", "B6ZS", "B8ZS", "CMI", "NRZ", "MLT3", "EDGE"]
    c += keyword_cases(":MASK:USER:SERIALTRIG?", [(":MASK:USER:SERIALTRIG " + k, k) for k in codes])
    c += [([param("maskUser_commTrigger", "MASKcodeManch")], ":MASK:USER:SERIALTRIG?", NO_KEYWORD)]
    c += keyword_cases(":MASK:MASKPRE:SERIALTRIG?", [(":MASK:MASKPRE:SERIALTRIG " + k, k) for k in codes])
    c += [([param("maskPre_commTrigger", "MASKcodeManch")], ":MASK:MASKPRE:SERIALTRIG?", NO_KEYWORD)]
    # Communication trigger code, under both headers.
    for q in (":TRIGger:A:COMMunication:CODe?", ":TRIGger:MAIn:COMMunication:CODe?"):
        c += keyword_cases(q, [(":TRIGger:A:COMMunication:CODe " + k, k) for k in codes[:-1]])
        c += [([param("trigMgr_commCode", "MASKcodeManch")], q, NO_KEYWORD)]
    # B trigger coupling: MAINTrigger is ATRIGger; AC and the rejections are the A trigger's.
    for q in (":TRIGger:B:EDGE:COUPling?", ":TRIGger:DELay:EDGE:COUPling?"):
        c += keyword_cases(q, [(":TRIGger:B:EDGE:COUPling DC", "DC"), (":TRIGger:B:EDGE:COUPling NOISErej", "NOISEREJ"),
                               (":TRIGger:B:EDGE:COUPling ATRIGger", "ATRIGGER"),
                               (":TRIGger:B:EDGE:COUPling MAINTrigger", "ATRIGGER")])
        c += [([param("trigMgr_delayActualCoupling", "TRIGac")], q, "ATRIGGER")]
    # Serial standards.
    serial = ["FC133", "FC266", "FC531", "FC1063", "OC1", "OC3", "OC12", "ENET1250", "FW1394BS400B", "FW1394BS800B",
              "CUSTom", "RIO_500M", "RIO_750M", "RIO_1G", "RIO_SERIAL_1G", "VSROC192"]
    c += keyword_cases(":TRIGger:A:SERIAL:STANdard?", [(":TRIGger:A:SERIAL:STANdard " + k, k.upper()) for k in serial])
    c += [([param("trigMgr_serialStandard", "MASKOC48")], ":TRIGger:A:SERIAL:STANdard?", "VSROC192")]
    # Graticule: NTSc reads back as IRE, PAL as MV; OFF (none drawn) has no keyword.
    c += keyword_cases(":DISplay:GRAticule?", [(":DISplay:GRAticule " + s, k) for s, k in (
        ("CROSSHair", "CROSSHAIR"), ("FRAme", "FRAME"), ("FULl", "FULL"), ("GRId", "GRID"), ("IRE", "IRE"), ("MV", "MV"),
        ("NTSc", "IRE"), ("PAL", "MV"))])
    c += [([param("dsyMgr_gratType", "OFF")], ":DISplay:GRAticule?", NO_KEYWORD),
          ([":DISplay:GRAticule FULl"], ":DISplay:GRAticule?", "FULL")]
    # Signal-path calibration results.
    c += keyword_cases(":CALibrate:RESults:SPC?", [(":CALibrate:RESults:SPC " + k, k) for k in (
        "INIT", "PASS", "FAIL", "WARMUP", "TEMPDRIFT", "RUNNING")])
    c += [([param("calMgr_internalCalStatus", "CALrun")], ":CALibrate:RESults:SPC?", "RUNNING")]
    # Hard copy.
    for header, keywords in ((":HARDCopy:IMAGe", ("NORMal", "INKSaver", "ENHANcedwfm")),
                             (":HARDCopy:LAYout", ("LANdscape", "PORTRait")),
                             (":HARDCopy:PALEtte", ("COLOr", "GRAYscale", "BLACKANDWhite")),
                             (":HARDCopy:VIEW", ("FULLSCREEN", "GRAticule"))):
        c += keyword_cases(header + "?", [(header + " " + k, k.upper()) for k in keywords])
    c += [([param("hardcopyMgr_layout", "HARDCOPYnormal")], ":HARDCopy:LAYout?", "PORTRAIT")]
    # External application state.
    c += keyword_cases(":APPLication:EXTAPP:STATE?", [(":APPLication:EXTAPP:STATE RUNNING", "RUNNING"),
                                                      (":APPLication:EXTAPP:STATE NOTRUNNING", "NOTRUNNING")])
    c += [([param("extAppMgr_extensionAppState", "EXTAPPhide")], ":APPLication:EXTAPP:STATE?", "NOTRUNNING")]
    # Channel impedance: 50 ohm and 1 Mohm have keywords, 75 ohm none (this board's
    # inputs refuse a 75 ohm request, so the termination is put there directly).
    c += keyword_cases(":CH2:IMPedance?", [(":CH2:IMPedance FIFty", "FIFTY"), (":CH2:IMPedance MEG", "MEG")])
    c += [([param("signalPathMgr_termination", "VERT75ohm", 1)], ":CH2:IMPedance?", NO_KEYWORD),
          ([":CH2:IMPedance FIFty"], ":CH2:IMPedance?", "FIFTY")]
    # Probe calibration status of channel 3; the running flag ON has no keyword.
    c += keyword_cases(":CH3:PROBECal?", [(param("signalPathMgr_probeCalStatus", e, 2), k) for e, k in (
        ("CALinitialized", "INIT"), ("CALpass", "PASS"), ("CALfail", "FAIL"), ("CALrunning", "RUNNING"))])
    c += [([param("signalPathMgr_probeCalStatus", "ON", 2)], ":CH3:PROBECal?", NO_KEYWORD)]
    # Video field, on an interlaced and on a progressive format: FIELD1 reads back
    # ODD, FIELD2 EVEN; a field trigger chosen before a progressive format stays one.
    for standard in ("NTSc", "HD720P60"):
        c += keyword_cases(":TRIGger:A:VIDeo:FIELD?", [
            (":TRIGger:A:VIDeo:STANdard %s;:TRIGger:A:VIDeo:FIELD %s" % (standard, f), k) for f, k in (
                ("ALLFields", "ALLFIELDS"), ("ALLLines", "ALLLINES"), ("EVEN", "EVEN"), ("FIELD1", "ODD"),
                ("FIELD2", "EVEN"), ("NUMERic", "NUMERIC"), ("ODD", "ODD"))])
    c += [([":TRIGger:A:VIDeo:STANdard NTSc;:TRIGger:A:VIDeo:FIELD ALLFields", ":TRIGger:A:VIDeo:STANdard HD720P60"],
           ":TRIGger:A:VIDeo:FIELD?", "ALLFIELDS"),
          ([":TRIGger:A:VIDeo:FIELD ODD", param("trigMgr_videoTriggerOn", "TRIGvideoOnFieldAll")],
           ":TRIGger:A:VIDeo:FIELD?", "ODD")]
    return c


def answer_of(soak, query):
    """The query's answer, or None when it gave none within 2 s (a late answer
    is a failure of its own, returned as its text after "late: ")."""
    gpib = soak.gpib
    gpib.write(query)
    try:
        return gpib.read_line(ANSWER_SECONDS)
    except settings_soak.NoAnswer:
        pass
    gpib.write("*IDN?")
    late = None
    while True:
        line = gpib.read_line(60)
        if line == soak.idn:
            break
        late = line
    return None if late is None else "late: " + late


def run_cases(soak):
    failures = []
    for sets, query, expected in cases():
        what = "%s then %s" % (" / ".join(sets) or "nothing", query)
        for s in sets:
            soak.gpib.write(s)
        soak.events()   # what the sets reported is theirs
        answer = answer_of(soak, query)
        # 410: the query our *IDN? interrupted, when it answered nothing.
        codes = [code for code, _ in soak.events() if code not in (0, 410)]
        if expected == NO_KEYWORD:
            if answer is not None:
                failures.append("%s: answered %r, expected no answer and event %d" % (what, answer, NO_KEYWORD))
            elif codes != [NO_KEYWORD]:
                failures.append("%s: events %s, expected [%d]" % (what, codes, NO_KEYWORD))
        elif answer != expected:
            failures.append("%s: answered %r, expected %r" % (what, answer, expected))
        elif codes:
            failures.append("%s: answered %r but left events %s" % (what, answer, codes))
    return failures


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--rtboard", required=True)
    p.add_argument("--firmware", required=True)
    p.add_argument("--startup-dir", required=True)
    p.add_argument("--work", default=None)
    p.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    a = p.parse_args()
    a.work = a.work or tempfile.mkdtemp(prefix="keyword-answers.")
    os.makedirs(a.work, exist_ok=True)
    a.data_root = os.path.join(a.work, "data")
    os.makedirs(a.data_root, exist_ok=True)
    # The video trigger is on before the inventory is taken.
    with open(os.path.join(a.startup_dir, "startup.cmd")) as f:
        script = f.read()
    if not re.search(r"(?m)^hwAccount_init$", script):
        print("FAIL: the start-up script has no hwAccount_init")
        return 1
    a.script = os.path.join(a.work, "video.cmd")
    with open(a.script, "w") as f:
        f.write(re.sub(r"(?m)^hwAccount_init$", "VideoTriggerOverride = 1\nhwAccount_init", script))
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
        soak.gpib.write(":HEADer OFF;:VERBose ON;:PASSWord MELVOK")
        soak.events()
        failures = run_cases(soak)
        if not soak.board.alive():
            raise settings_soak.SoakFailure("rtboard ended")
        asserted, _ = soak.board.printed_since(0, r"Assertion failed|assert failed")
        if asserted:
            raise settings_soak.SoakFailure("the board printed: " + asserted[0])
        stopped = settings_soak.stopped_tasks(soak.board.ask("i"))
        if stopped:
            raise settings_soak.SoakFailure("suspended tasks: " + "; ".join(stopped))
        if failures:
            print("FAIL: %d of %d cases:\n  %s" % (len(failures), len(cases()), "\n  ".join(failures)))
            status = 1
        else:
            print("PASS: %d cases" % len(cases()))
    except (settings_soak.SoakFailure, OSError) as e:
        print("FAIL: %s" % e)
        status = 1
    finally:
        if soak.board is not None:
            soak.board.end()
    return status


if __name__ == "__main__":
    sys.exit(main())
