#include "waveform/wfm_gates.h"

#include <cstdio>

#include "platform/fp_mode.h"
#include "waveform/wfm_dump_lines.h"

MeasEnvironment::MeasEnvironment()
{
    for (int k = 0; k < MEAS_INDEX_COUNT; ++k) {
        measValue[k] = dblNAN();
        measQual[k] = 0;
    }
}

void MeasEnvironment::dataDump() const
{
    // NaN results must print without trapping: every exception off for the dump,
    // the caller's mode, enables and rounding back afterwards.
    const UINT32 savedMode = getFpExcMode();
    const UINT32 savedExc = getFpExc();
    const UINT32 savedRound = getFpRoundMode();
    setFpExcMode(0);
    setFpExc(savedExc & ~(FP_EXC_ENABLE_VE | FP_EXC_ENABLE_OE | FP_EXC_ENABLE_UE | FP_EXC_ENABLE_ZE |
                          FP_EXC_ENABLE_XE));
    setFpRoundMode(savedRound);

    wfmdump::line("    MEASENVIRONMENT\n");
    auto floatLine = [](const char* name, float v) {
        char text[80];
        std::snprintf(text, sizeof text, "     %31s  %g", name, static_cast<double>(v));
        wfmdump::line("%s\n", text);
    };
    auto intLine = [](const char* name, long v) { wfmdump::line("     %31s  %ld\n", name, v); };
    floatLine("highAbsolute", highAbsolute);
    floatLine("lowAbsolute", lowAbsolute);
    floatLine("refLevel", refLevel);
    floatLine("hysteresis", hysteresis);
    intLine("referenceMethod", referenceMethod);
    intLine("hlMethod", hlMethod);
    intLine("tracking", tracking);
    floatLine("UserLow", UserLow);
    floatLine("UserHigh", UserHigh);
    intLine("searchPolarity", searchPolarity);
    intLine("searchDirection", searchDirection);
    intLine("gating", gating);
    intLine("preChargeSize", preChargeSize);
    floatLine("hRel", hRel);
    floatLine("mRel", mRel);
    floatLine("lRel", lRel);
    floatLine("hAbs", hAbs);
    floatLine("mAbs", mAbs);
    floatLine("lAbs", lAbs);
    for (int k = 0; k < MEAS_INDEX_COUNT; ++k) {
        char number[12];
        const char* name = measIndexName(k);
        if (!name) {
            std::snprintf(number, sizeof number, "%d", k);
            name = number;
        }
        wfmdump::line("%24s    measQual %12d   measValue %s\n", name, static_cast<int>(measQual[k]),
                      wfmdump::Dbl(measValue[k]).text);
    }

    setFpExc(savedExc);
    setFpRoundMode(savedRound);
    setFpExcMode(savedMode);
}

Gate::Gate() = default;

Gate::Gate(double startAt, double stopAt) : start(startAt), stop(stopAt) {}

void Gate::dataDump() const
{
    const char* label = "GATE";
    wfmdump::dbl(label, "start", start);
    wfmdump::dbl(label, "stop", stop);
    wfmdump::dbl(label, "skew", skew);
    measEnv.dataDump();
}
