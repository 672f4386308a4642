"""A waveform read over the remote port as the PyVISA system-test clients read it:
its preamble (`:WFMOutpre?`) and its points (ASCII `:CURVe?`) in units; the port
opened as they open it and the single sequence they start from."""
import time

import pyvisa


def open_port(port):
    """The instrument's remote port on this machine, a minute for each answer."""
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", open_timeout=5000)
    inst.timeout = 60000
    return inst


def single_sequence(inst, seconds=60):
    """Headers off, one single sequence started and waited for."""
    inst.write(":HEADer OFF;:ACQuire:STOPAfter SEQuence;:ACQuire:STATE RUN")
    deadline = time.monotonic() + seconds
    while inst.query(":ACQuire:STATE?").strip() != "0":
        if time.monotonic() > deadline:
            raise RuntimeError("the single sequence did not end")
        time.sleep(0.05)


def read_record(inst, source, check_length=True):
    """The whole record of SOURCE: "volts" (the points in units), "ymult", "code" (a
    point's step in units, 0 for a record of 4-byte floats), "level" (a digitizer
    level in units: the high byte of a channel's 2-byte points), "xincr"."""
    inst.write(":DATa:SOUrce %s;:DATa:ENCdg ASCIi;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 10000000" % source)
    # BYT_NR;BIT_NR;ENCDG;BN_FMT;BYT_OR;WFID;NR_PT;PT_FMT;XUNIT;XINCR;XZERO;PT_OFF;
    # YUNIT;YMULT;YOFF;YZERO;...
    pre = inst.query(":WFMOutpre?").strip().split(";")
    codes = [float(c) for c in inst.query(":CURVe?").strip().split(",")]
    byt_nr, nr_pt = int(pre[0]), int(pre[6])
    ymult, yoff, yzero = float(pre[13]), float(pre[14]), float(pre[15])
    if check_length and len(codes) != nr_pt:
        raise RuntimeError("%s: %d points, the preamble says %d" % (source, len(codes), nr_pt))
    return {"volts": [(c - yoff) * ymult + yzero for c in codes], "ymult": ymult,
            "code": ymult if byt_nr < 4 else 0.0,
            "level": ymult * (256 if byt_nr == 2 else 1) if byt_nr < 4 else 0.0,
            "xincr": float(pre[9])}


def run_step(steps, argv, done=None):
    """A client's one step: argv is PORT STEP ARGS...; steps maps each step's name to
    a function of the open port and the step's arguments. Prints "FAIL STEP: ..." and
    returns 1 when the step raises, else prints DONE (when given) and returns 0."""
    port, step = int(argv[1]), argv[2]
    if step not in steps:
        print("unknown step " + step)
        return 1
    inst = open_port(port)
    try:
        inst.write(":HEADer OFF")
        steps[step](inst, *argv[3:])
    except Exception as e:   # an assertion, a time-out, a refused connection
        print("FAIL %s: %s: %s" % (step, type(e).__name__, e))
        return 1
    finally:
        inst.close()
    if done is not None:
        print(done)
    return 0


def resolution(answer):
    """Half the unit of the answer's last digit: what its printing may round."""
    mantissa, _, exponent = answer.upper().partition("E")
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def events(inst):
    """The queued event messages, oldest first (the status register hands its
    events over to the queue once read)."""
    inst.query("*ESR?")
    found = []
    while True:
        event = inst.query(":EVMsg?").strip()
        if int(event.split(",")[0]) in (0, 1):
            return found
        found.append(event)
