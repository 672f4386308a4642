"""A waveform read over the remote port as the PyVISA system-test clients read it:
its preamble (`:WFMOutpre?`) and its points (ASCII `:CURVe?`) in units."""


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
