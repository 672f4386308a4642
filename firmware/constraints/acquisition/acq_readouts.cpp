// Readouts derived from the time-base node: sample rates and intervals, duration,
// ratios, view size and the time of the first point.
#include <cstring>

#include "constraints/acquisition/acq_constraints.h"
#include "constraints/acquisition/acq_ids.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "paramdb/dbms_records.h"

using namespace acqcons;

namespace {

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

constexpr int kLastRow = HC_MAX_TDIV_SETTINGS - 1;
constexpr double kFastRasterRate = 13020833.0;   // S/s shown in fast-raster XY
constexpr int32_t kFullViewLength = 32000000;    // from this length the view is 10 divisions

void setUnits(void* out, const char* text)
{
    char* units = static_cast<char*>(out);
    std::memset(units, 0, DBMS_UNITS_LEN + 1);
    std::strncpy(units, text, DBMS_UNITS_LEN);
}

// The bound units string: its counted characters, then a terminating zero.
void copyUnits(void* out, const void* string)
{
    const auto* s = static_cast<const dbmsNString*>(string);
    char* units = static_cast<char*>(out);
    std::memset(units, 0, DBMS_UNITS_LEN + 1);
    const int32_t n = s->numChars < 0 ? 0 : s->numChars > DBMS_UNITS_LEN ? DBMS_UNITS_LEN : s->numChars;
    std::memcpy(units, s->chars, static_cast<size_t>(n));
}

struct NodeAt {
    int32_t chanComb, row, column, requestedRow, requestedColumn;
    uint32_t options;
};

NodeAt nodeOf(const void* block)
{
    const int64_t b = *static_cast<const int64_t*>(block);
    return NodeAt{static_cast<int32_t>(horzNodeBlockByte(b, 3)), static_cast<int32_t>(horzNodeBlockByte(b, 5)),
                  static_cast<int32_t>(horzNodeBlockByte(b, 7)), static_cast<int32_t>(horzNodeBlockByte(b, 4)),
                  static_cast<int32_t>(horzNodeBlockByte(b, 6)), horzNodeBlockByte(b, 1)};
}

HorzNode nodeInUse(const void* block, uint32_t zvh)
{
    const NodeAt at = nodeOf(block);
    HorzNode node;
    horzNode(&node, at.chanComb, at.row, at.column, zvh);
    return node;
}

// An equivalent-time node in use while equivalent time is not allowed is shown as
// the first full-screen real-time node at or above its row.
bool interpolatedNode(const void* block, uint32_t zvh, HorzNode* found)
{
    const NodeAt at = nodeOf(block);
    if ((at.options & HC_OPT_ET) != 0 || (horzKey(at.chanComb, at.row, at.column, zvh) & HC_KEY_ET) == 0)
        return false;
    for (int r = at.row; r <= kLastRow; ++r) {
        horzNode(found, at.chanComb, r, at.column, zvh);
        if (found->key != HC_KEY_NONE && (found->key & HC_KEY_FULL_RT) != 0)
            return true;
    }
    return false;
}

double rateOf(const HorzNode& node, double multiplier)
{
    return static_cast<double>(node.ilv) * node.etr / (horzSIval(node.si) * multiplier);
}

// The displayed interval and the factors the rate and interval use.
void displayed(const void* block, uint32_t zvh, double* interval, double* e, double* i)
{
    const HorzNode node = nodeInUse(block, zvh);
    *interval = horzSIval(node.si);
    *e = node.etr;
    *i = node.ilv;
    HorzNode found;
    if (interpolatedNode(block, zvh, &found)) {
        *interval = horzSIval(found.si);
        *i = found.ilv;
        *e = 1.0;
    }
}

}  // namespace

// Outputs: value, units. Inputs: node block, multiplier, fast-raster state.
int32_t acqMgrMainRealSplRtGetPseudo(int32_t, void** args)
{
    arg<double>(args, 0) = rateOf(nodeInUse(args[2], arg<uint32_t>(args, 4)), arg<double>(args, 3));
    setUnits(args[1], "S/s");
    return 0;
}

int32_t acqMgrMainReqSplRtGetPseudo(int32_t, void** args)
{
    const NodeAt at = nodeOf(args[2]);
    HorzNode node;
    horzNode(&node, at.chanComb, at.requestedRow, at.requestedColumn, arg<uint32_t>(args, 4));
    arg<double>(args, 0) = rateOf(node, arg<double>(args, 3));
    setUnits(args[1], "S/s");
    return 0;
}

// Outputs: value, units. Inputs: node block, multiplier, units, fast-raster state.
int32_t acqMgrMainSmplIntvlGetPseudo(int32_t, void** args)
{
    const HorzNode node = nodeInUse(args[2], arg<uint32_t>(args, 5));
    arg<double>(args, 0) = horzSIval(node.si) / (static_cast<double>(node.ilv) * node.etr) * arg<double>(args, 3);
    copyUnits(args[1], args[4]);
    return 0;
}

int32_t acqMgrMainDurationGetPseudo(int32_t, void** args)
{
    const NodeAt at = nodeOf(args[2]);
    const HorzNode node = nodeInUse(args[2], arg<uint32_t>(args, 5));
    arg<double>(args, 0) = horzTDiv(static_cast<uint32_t>(at.row)) * arg<double>(args, 3) * node.div;
    copyUnits(args[1], args[4]);
    return 0;
}

// Output: value. Inputs: node block, fast-raster state.
int32_t acqMgrMainEtRatioGetPseudo(int32_t, void** args)
{
    arg<int16_t>(args, 0) = static_cast<int16_t>(nodeInUse(args[1], arg<uint32_t>(args, 2)).etr);
    return 0;
}

int32_t acqMgrMainIlvRatioGetPseudo(int32_t, void** args)
{
    arg<int16_t>(args, 0) = static_cast<int16_t>(nodeInUse(args[1], arg<uint32_t>(args, 2)).ilv);
    return 0;
}

int32_t acqMgrMainSIsettingGetPseudo(int32_t, void** args)
{
    arg<int16_t>(args, 0) = static_cast<int16_t>(nodeInUse(args[1], arg<uint32_t>(args, 2)).si);
    return 0;
}

int32_t acqMgrMainViewSizeGetPseudo(int32_t, void** args)
{
    const HorzNode node = nodeInUse(args[1], arg<uint32_t>(args, 2));
    arg<double>(args, 0) = node.lng >= kFullViewLength ? 10.0 : static_cast<double>(node.div);
    return 0;
}

int32_t acqMgrInterpRatioGetPsd(int32_t, void** args)
{
    const uint32_t zvh = arg<uint32_t>(args, 2);
    double ratio = 1.0;
    HorzNode found;
    if (interpolatedNode(args[1], zvh, &found)) {
        const HorzNode node = nodeInUse(args[1], zvh);
        ratio = node.etr * static_cast<double>(horzSIval(found.si)) / (found.ilv * static_cast<double>(horzSIval(node.si)));
    }
    arg<double>(args, 0) = ratio;
    return 0;
}

// Outputs: value, units. Inputs: node block, multiplier, fast-raster state, display format.
int32_t acqMgrDisplayRealSplRtGetPsd(int32_t, void** args)
{
    const uint32_t zvh = arg<uint32_t>(args, 4);
    setUnits(args[1], "S/s");
    if (zvh == kOn && arg<uint32_t>(args, 5) != kYtFormat) {
        arg<double>(args, 0) = kFastRasterRate;
        return 0;
    }
    double interval, e, i;
    displayed(args[2], zvh, &interval, &e, &i);
    arg<double>(args, 0) = i * e / (interval * arg<double>(args, 3));
    return 0;
}

// Outputs: value, units. Inputs: node block, multiplier, units, fast-raster state,
// display format.
int32_t acqMgrDisplaySplIntvlGetPsd(int32_t, void** args)
{
    const uint32_t zvh = arg<uint32_t>(args, 5);
    copyUnits(args[1], args[4]);
    if (zvh == kOn && arg<uint32_t>(args, 6) != kYtFormat) {
        arg<double>(args, 0) = 1.0 / kFastRasterRate;
        return 0;
    }
    double interval, e, i;
    displayed(args[2], zvh, &interval, &e, &i);
    arg<double>(args, 0) = interval / (e * i) * arg<double>(args, 3);
    return 0;
}

// Outputs: value, units. Inputs: sample interval, record length, one not read,
// units, delay mode, delayed trigger position, delay time, trigger position,
// horizontal reference time.
int32_t acqMgrMainTimeOf1stPntGetPsd(int32_t, void** args)
{
    const double interval = arg<double>(args, 2);
    const double length = arg<int32_t>(args, 3);
    if (arg<uint32_t>(args, 6) == kOn)
        arg<double>(args, 0) = arg<double>(args, 8) - length * interval * arg<double>(args, 7) / 100.0;
    else
        arg<double>(args, 0) = arg<double>(args, 10) - length * interval * arg<double>(args, 9) / 100.0;
    copyUnits(args[1], args[5]);
    return 0;
}
