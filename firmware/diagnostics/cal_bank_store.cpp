/*
 * Keeps the calibration constants in memory and moves them, bank by bank, between their variables,
 * their factory values and their files. Each id has a record with its storage, type, size and
 * limits, bound on first use; reads, writes, saves and restores work through it. A save folds
 * changed values into the statistics, then writes the image and the statistics file. A restore
 * resets the statistics, so the statistics file has to be read after the bank. At start-up cc_init
 * sets up the two service banks, then the file banks, and ends with a limit check.
 */
#include "diagnostics/cal_bank_store.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/cal_channel_banks.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_service_banks.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/cal_ti_consts.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vxfs.h"

const char* ccPath = "C:/vxBoot/calCons/";
// Bit b stands for bank b. 0x3FFFF sets bits 0 to 17, so all 18 banks count as not stored until
// cc_saveBank writes one and clears its bit.
int32_t calConStatus = 0x3FFFF;
// Bit b is set when the file of bank b carries a tag other than bank1ExtndTag; saving that bank
// clears it.
uint32_t spcExtendedMismatch = 0;
// The tag cc_saveBank writes into a bank file and a restore compares with.
uint32_t bank1ExtndTag = 0;
uint32_t extndTag = 0;
int32_t factoryCalDate = 0;

namespace {

constexpr int32_t kProbeSlotBytes = 236;
constexpr int32_t kProbeCatalogBytes = 256;
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;
// Range of the floats that have no limits of their own. An infinity is still clipped to it, while
// a NaN passes.
constexpr double kFloatWide = 1e12;

// The probe-slot banks share one buffer: a slot is loaded into it or saved from it.
uint8_t probeBuffer[kProbeSlotBytes];
uint8_t probeCatalog[kProbeCatalogBytes];

// storage points at the live variable, so a module that writes its variable changes the constant
// at once, with no limit check and no updated mark; cc_statFlagUpdate sets the mark for such a
// write. The limits are doubles because these hold each of the scalar types exactly.
struct Rec {
    void* storage = nullptr;
    int32_t type = 0;
    int32_t size = 0;
    double factory = 0, minimum = 0, maximum = 0;
};

// Cells of the constants no module variable holds.
uint32_t ownCells[CC_CONSTANT_COUNT];
Rec recs[CC_CONSTANT_COUNT];
CcStat stats[CC_CONSTANT_COUNT];
// Counts only the saves in which both the bank file and its statistics file were written.
uint32_t saveCounts[CC_BANKS];
// Recursive because functions that hold it call each other: cc_init calls cc_restoreBank, which
// can call cc_saveBank, which calls cc_statSaveBank, and each of them locks again.
std::recursive_mutex storeLock;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// Rows of the A/D tables: one per connection mode, channel by channel where a
// mode serves one channel per row set; digitizers ATOD1A..D then ATOD2A..D.
int adRow(std::string_view mode)
{
    // The position in this list is the row in the A/D tables, so the order is fixed: 2WAYCH13 is
    // row 2.
    static const char* const kRows[A2D_CAL_MODES] = {
        "1WAY",          "2WAYCH12",      "2WAYCH13",      "2WAYCH14",      "2WAYCH23",
        "2WAYCH24",      "2WAYCH34",      "4WAYCH1",       "4WAYCH2",       "4WAYCH3",
        "4WAYCH4",       "2WAYSIM_CH12",  "2WAYSIM_CH13",  "2WAYSIM_CH14",  "2WAYSIM_CH23",
        "2WAYSIM_CH24",  "2WAYSIM_CH34",  "4WAYSIM_CH1",   "4WAYSIM_CH2",   "4WAYSIM_CH3",
        "4WAYSIM_CH4",   "4WAYSIM2X_CH1", "4WAYSIM2X_CH2", "4WAYSIM2X_CH3", "4WAYSIM2X_CH4"};
    for (int r = 0; r < A2D_CAL_MODES; ++r)
        if (mode == kRows[r])
            return r;
    return -1;
}

// Row of a channel pair in the pair-mode skew tables.
int pairRow(std::string_view pair)
{
    static const char* const kPairs[CHAN_SKEW_PAIR_ROWS] = {"12", "13", "14", "23", "24", "34"};
    for (int r = 0; r < CHAN_SKEW_PAIR_ROWS; ++r)
        if (pair == kPairs[r])
            return r;
    return -1;
}

int channelOf(std::string_view name)   // "..._CH<n>" at the end
{
    // CH3 gives '3' - '1' = 2. The callers index tables with the result unchecked, so the name
    // must end in a channel digit.
    return name.size() > 0 ? name.back() - '1' : -1;
}

// The vertical per-channel float constants in their bank order, with the table
// and column each lives in.
void* vertFloat(std::string_view what, int ch)
{
    // count is both the number of values and the key to the label set used in the search below.
    struct Row {
        const char* prefix;
        float* first;
        int count;
        int stride;
    };
    const Row rows[] = {
        {"ATTENGAIN_", vertAttenGains[ch], 3, 1},     {"ATTENIMBAL_", vertAttenImbals[ch], 3, 1},
        {"STEPGAIN_", vertStepGains[ch], 6, 1},       {"STEPIMBAL_", vertStepImbals[ch], 6, 1},
        {"VGBREAK", vgTableGains[ch], 8, 1},          {"VBBREAK", vgTableImbals[ch], 8, 1},
        {"BWGAIN_", vertBandwidthGain[ch], 3, 1},     {"BWIMBAL_", vertBandwidthImbal[ch], 3, 1},
    };
    static const char* const kAtten[] = {"100X", "10X", "1X"};
    static const char* const kSteps[] = {"1mV", "2mV", "5mV", "10mV", "20mV", "50mV"};
    static const char* const kBw[] = {"20", "250", "FULL"};
    if (what == "COARSESCALE")
        return &dacCoarseScaling[ch][0];
    if (what == "FINESCALE")
        return &dacFineScaling[ch][0];
    if (what == "BALSCALE")
        return &dacBalScaling[ch][0];
    if (what == "VGCTLSLOPE")
        return &varigainControlSlope[ch][0];
    if (what == "VGCTLINTERCEPT")
        return &varigainControlIntercept[ch][0];
    if (what == "PLUS100MV")
        return &vert100mV[ch][1];
    if (what == "MINUS100MV")
        return &vert100mV[ch][0];
    for (const Row& r : rows) {
        if (!startsWith(what, r.prefix))
            continue;
        const std::string_view tail = what.substr(std::strlen(r.prefix));
        for (int k = 0; k < r.count; ++k) {
            // A count of 8 takes one digit 0 to 7 as the label, 6 takes the volt steps, and 3
            // takes the bandwidths or the attenuators, told apart by the prefix's first letter.
            // STEPGAIN_5mV matches at k = 2 and gives vertStepGains[ch] + 2. A new row with one of
            // these counts would be matched against the same labels.
            const char* label = r.count == 8 ? nullptr : r.count == 6 ? kSteps[k] : r.prefix[0] == 'B' ? kBw[k] : kAtten[k];
            if (label != nullptr ? tail == label : tail.size() == 1 && tail[0] == '0' + k)
                return r.first + k;
        }
    }
    // No match is not an error: bindAll then gives the constant a cell of the store's own.
    return nullptr;
}

// The module variable behind a constant, nullptr for one the store keeps itself.
void* bindingOf(std::string_view n)
{
    static const char* const kHfRanges[VERT_HF_CAL_COUNT] = {"1mV",   "2mV",   "5mV",   "10mV", "20mV", "50mV", "100mV",
                                                             "101mV", "200mV", "500mV", "1_01V", "2V",   "5V"};
    // n[10] is the digit after the ten-character prefix: A2D2 with 4WAY gives row 0, column 1.
    if (startsWith(n, "CC_ACQ_A2D")) {   // CC_ACQ_A2D<n>_HFTRIM_{4WAY,OTHER}
        const int a2d = n[10] - '1';
        return &cc_acqA2DHfTrim[endsWith(n, "4WAY") ? 0 : 1][a2d];
    }
    // The temperature shares the prefix but has neither range nor channel in its name, so it is
    // kept out here and ends up in a cell of the store's own. For the others 14 characters of
    // prefix and 4 of channel ending are cut off: CC_VERT_HFCAL_5mV_CH2 leaves 5mV, which is entry
    // 2 of channel index 1.
    if (startsWith(n, "CC_VERT_HFCAL_") && n != "CC_VERT_HFCAL_TEMP") {
        const std::string_view range = n.substr(14, n.size() - 14 - 4);
        for (int r = 0; r < VERT_HF_CAL_COUNT; ++r)
            if (range == kHfRanges[r])
                return &vertHFCalTable[channelOf(n)][r];
        return nullptr;
    }
    if (n == "CC_CVRCALSTAT")
        return &cvrCalStatus;
    if (n == "CC_FREQCALSTAT")
        return &freqCalStatus;
    if (n == "CC_PULSECALSTAT")
        return &pulseTriggerCalStatus;
    if (n == "CC_CVR_100mVFULLSCALE")
        return &cvrFullscaleRanges[0];
    if (n == "CC_CVR_1VFULLSCALE")
        return &cvrFullscaleRanges[1];
    if (n == "CC_CVR_10VFULLSCALE")
        return &cvrFullscaleRanges[2];
    if (n == "CC_VERT_50OHMLOSS")
        return &vert50OhmGainLoss[1];
    if (startsWith(n, "CC_ACQSKEW_CH")) {
        // The rest after the prefix is one digit or a pair: 3 is channel index 2 of the
        // four-channel table, and 13_CH3 is pair row 1, column 1, since 3 is not the pair's first
        // digit. The _SPC ending is removed first because s.back() has to be the channel digit.
        std::string_view s = n.substr(13);
        const bool spc = endsWith(s, "_SPC");
        if (spc)
            s = s.substr(0, s.size() - 4);
        if (s.size() == 1)
            return spc ? &chanSkew4ChanModeSpc[s[0] - '1'] : &chanSkew4ChanModeCons[s[0] - '1'];
        // "<pair>_CH<n>": the pair's row, the first or second channel of the pair
        const int row = pairRow(s.substr(0, 2));
        const int column = s.back() == s[0] ? 0 : 1;
        return spc ? &chanSkew2ChanModeSpc[row][column] : &chanSkew2ChanModeCons[row][column];
    }
    for (const char* table : {"CC_ACQILV_", "CC_ACQADG_", "CC_ACQADB_"}) {
        if (!startsWith(n, table))
            continue;
        // The mode stands between the ten-character prefix and the last _ATOD.
        // CC_ACQADG_2WAYCH13_ATOD2B gives row 2 and digitizer (2 - 1) * 4 + 1 = 5.
        const size_t at = n.rfind("_ATOD");
        const int row = adRow(n.substr(10, at - 10));
        const int digitizer = (n[at + 5] - '1') * 4 + (n[at + 6] - 'A');
        if (row < 0)
            return nullptr;
        if (table[6] == 'I')
            return &cc_acqIlvCons[row][digitizer];
        return table[8] == 'G' ? &a2dGains[row][digitizer] : &a2dBalances[row][digitizer];
    }
    // These four names also fit the general CC_VERT_ test below, so they have to be tested before
    // it. There vertFloat would find no row for them, and the constant would get a cell of its own
    // instead of the module's variable.
    if (startsWith(n, "CC_VERT_NORMINVBAL_CH"))
        return &vertNormInvertBal[channelOf(n)];
    if (startsWith(n, "CC_VERT_HFSTEPBAL_CH"))
        return &vertHFStepBalance[channelOf(n)];
    if (startsWith(n, "CC_VERT_VP100MVDAC_CH"))
        return &vert100mVDac[channelOf(n)][1];
    if (startsWith(n, "CC_VERT_VM100MVDAC_CH"))
        return &vert100mVDac[channelOf(n)][0];
    // The last character is dropped before the comparison, so the test accepts any channel digit
    // after _CH. vertFloat gets the part between the prefix and the channel ending.
    if (startsWith(n, "CC_VERT_") && endsWith(n.substr(0, n.size() - 1), "_CH"))
        return vertFloat(n.substr(8, n.size() - 8 - 4), channelOf(n));
    if (n == "CC_SPCSTAT")
        return &internalCalStatus;
    if (n == "CC_SPCTEMP")
        return &spcTemperature;
    if (n == "CC_SPCDATE")
        return &spcCalDate;
    if (n == "CC_PROBECATALOG")
        return probeCatalog;
    // The slot names share one binding, so restoring or resetting one slot's bank replaces what
    // another slot left in the buffer.
    if (startsWith(n, "CC_PROBESLOT"))
        return probeBuffer;
    if (n == "CC_ACQ_PHSDEBUGCONST")
        return &digPhaseDebugConst;
    if (n == "CC_ACQ_PHSOFFS_FRAC_PU")
        return &phaseCalFractionPU;
    if (n == "CC_ACQ_PHSOFFS_FRAC_PELM")
        return &phaseCalFractionPELM;
    if (n == "CC_PhsCalCenterSkew")
        return &phaseCalCenteringSkew;
    if (n == "CC_ACQ_PHS_INIT50_PU")
        return &phaseCalInitFiftyPU;
    if (n == "CC_ACQ_PHS_INIT50_PELM")
        return &phaseCalInitFiftyPELM;
    if (n == "CC_ACQ_PHS_SKEW_ADJ")
        return &phaseCalSkewAdj;
    if (n == "CC_FACTORYCALDATE")
        return &factoryCalDate;
    // The view does not promise a terminating zero, so the C-string call gets a copy.
    if (startsWith(n, "CC_ACQTI_"))
        return cc_tiAddress(std::string(n).c_str());
    return nullptr;
}

struct Limits {
    double factory, minimum, maximum;
};

// Factory values and limits of the constants that have their own; the rest take
// their type's defaults (below).
Limits limitsOf(std::string_view n, int32_t type, const void* storage)
{
    // The first match wins, so special cases stand before general ones: CC_VERT_HFCAL_TEMP before
    // the other CC_VERT_HFCAL_ names, and those and CC_ACQADG_ before the 12-bit rule for unsigned
    // words, which would start them at 2048.
    double f = 0, lo = 0, hi = 0;
    // cc_phaseLimits looks a constant up by its address, so the storage has to be bound before the
    // limits are asked for.
    if (cc_tiLimits(std::string(n).c_str(), &f, &lo, &hi) || cc_phaseLimits(storage, &f, &lo, &hi))
        return {f, lo, hi};
    if (cc_triggerLimits(std::string(n).c_str(), &f, &lo, &hi))
        return {f, lo, hi};
    if (endsWith(n, "CALSTAT") || n == "CC_SPCSTAT")
        return {1, 1, 3};
    if (n == "CC_VERT_HFCAL_TEMP")
        return {28, -50, 100};
    if (n == "CC_SPCTEMP")
        return {20, -50, 150};
    if (startsWith(n, "CC_CVR_")) {
        // Characters 7 to 9 separate the ranges: 100 gives 0.1, 10V gives 10.0 and 1V gives 1.0.
        // The limits are the full scale divided and multiplied by 1.04, so the 10 V range may lie
        // between about 9.615 and 10.4.
        const double full = n[7] == '1' && n[8] == '0' && n[9] == '0' ? 0.1 : n[8] == '0' ? 10.0 : 1.0;
        return {full, static_cast<float>(full / 1.04), static_cast<float>(full * 1.04)};
    }
    if (startsWith(n, "CC_ACQSKEW_"))
        return {0, -2e-9, 2e-9};
    if (startsWith(n, "CC_ACQADG_"))
        return {3072, 0, 4095};
    // The HF adjust DACs start at the board's power-on code: an uncalibrated path
    // writes what the board starts with (mid-range distorts the step response).
    if (startsWith(n, "CC_VERT_HFCAL_"))
        return {0xCE4, 0, 4095};
    if (type == CC_TYPE_UWORD && (startsWith(n, "CC_ACQ") || startsWith(n, "CC_VERT_")))
        return {2048, 0, 4095};   // DAC trims and balances: mid-range of 12 bits
    if (startsWith(n, "CC_VERT_V") && endsWith(n.substr(0, n.size() - 4), "100MVDAC"))
        return {151126016, 134152192, 168099840};
    if (startsWith(n, "CC_VERT_ATTENGAIN_100X_CH"))
        return {0.01f, 0.009433962f, 0.0106f};
    // Reached by the constants without a rule above. Blocks get zeros that are not applied,
    // because cc_atIdPut and cc_chkLimits leave blocks out of their limit checks.
    switch (type) {
    case CC_TYPE_UWORD: return {0, 0, 65535};
    case CC_TYPE_WORD: return {0, -32768, 32767};
    case CC_TYPE_LONG: return {0, kLongMin, kLongMax};
    case CC_TYPE_FLOAT:
        // The reference levels start at zero volts: no request is split until
        // they are measured.
        if (startsWith(n, "CC_VERT_PLUS100MV") || startsWith(n, "CC_VERT_MINUS100MV"))
            return {0, -kFloatWide, kFloatWide};
        // The other vertical floats start uncalibrated (NaN: the nominal values apply).
        if (startsWith(n, "CC_VERT_"))
            return {std::numeric_limits<double>::quiet_NaN(), -kFloatWide, kFloatWide};
        return {0, -kFloatWide, kFloatWide};
    default: return {0, 0, 0};
    }
}

// A double holds each scalar type exactly, so limit checks need only this one form. Blocks and
// unknown types read as 0.
double readValue(const Rec& r)
{
    switch (r.type) {
    case CC_TYPE_UWORD: return *static_cast<const uint16_t*>(r.storage);
    case CC_TYPE_WORD: return *static_cast<const int16_t*>(r.storage);
    case CC_TYPE_LONG: return *static_cast<const int32_t*>(r.storage);
    case CC_TYPE_FLOAT: return *static_cast<const float*>(r.storage);
    default: return 0;
    }
}

// The integer casts are defined only for values the type can hold, so callers clip first or pass a
// limit or factory value. A copied record with its storage pointed elsewhere makes this deliver a
// value in the constant's own type; cc_getLimits, cc_getFactory and cc_chkLimits rely on that.
void writeValue(const Rec& r, double v)
{
    switch (r.type) {
    case CC_TYPE_UWORD: *static_cast<uint16_t*>(r.storage) = static_cast<uint16_t>(v); break;
    case CC_TYPE_WORD: *static_cast<int16_t*>(r.storage) = static_cast<int16_t>(v); break;
    case CC_TYPE_LONG: *static_cast<int32_t*>(r.storage) = static_cast<int32_t>(v); break;
    case CC_TYPE_FLOAT: *static_cast<float*>(r.storage) = static_cast<float>(v); break;
    default: break;
    }
}

void bindAll()
{
    // Works on recs directly. rec() goes through table(), whose static initialisation is running
    // at this moment, and entering that again is undefined.
    for (int32_t id = 0; id < CC_CONSTANT_COUNT; ++id) {
        Rec& r = recs[id];
        const char* name = cc_nameOf(id);
        r.type = cc_type(id);
        r.size = cc_getSize(id);
        r.storage = bindingOf(name);
        if (r.storage == nullptr) {
            // An own cell has 4 bytes, enough for a scalar but not for a block, so a block must
            // have a binding.
            SYS_ASSERT(r.type != CC_TYPE_BLOCK);
            r.storage = &ownCells[id];
        }
        const Limits l = limitsOf(name, r.type, r.storage);
        r.factory = l.factory;
        r.minimum = l.minimum;
        r.maximum = l.maximum;
        // A constant no module holds starts at its factory value, as a module's own
        // variable starts at its initial one: read before any bank is loaded (a
        // trigger timer's ramp), zero would divide.
        if (r.storage == &ownCells[id])
            writeValue(r, r.factory);
    }
}

// The records, bound on first use: by then every module's variables exist.
Rec* table()
{
    // The static initialiser runs bindAll exactly once; a second thread that gets here meanwhile
    // waits until the records are complete.
    static const bool bound = (bindAll(), true);
    (void)bound;
    return recs;
}

const Rec& rec(int32_t id)
{
    SYS_ASSERT(id >= 0 && id < CC_CONSTANT_COUNT);
    return table()[id];
}

// One past the bank's last id. The banks are consecutive runs of ids, so the next bank's first id
// ends this one and the constant count ends the last.
int32_t endId(int32_t bank) { return bank + 1 < CC_BANKS ? cc_bankFirstId(bank + 1) : CC_CONSTANT_COUNT; }

// Bank 4 with .stat gives C:/vxBoot/calCons/4.stat. The number is joined straight to ccPath, which
// therefore has to end in a slash.
std::string bankFile(int32_t bank, const char* suffix)
{
    char path[256];
    std::snprintf(path, sizeof path, "%s%d%s", ccPath, static_cast<int>(bank), suffix);
    return path;
}

void putBig(std::vector<uint8_t>& out, uint32_t v)
{
    // Most significant byte first: 0x12345678 is appended as 12 34 56 78, the order getBig
    // expects.
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getBig(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

uint32_t floatBits(float f)
{
    // memcpy carries the bits over without converting the value, as a cast to an integer would.
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float bitsFloat(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The value as text for the clip and limit messages.
std::string valueText(int32_t type, double v)
{
    char text[40];
    if (type == CC_TYPE_FLOAT)
        std::snprintf(text, sizeof text, "%.6g", v);
    else if (type == CC_TYPE_LONG)
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    return text;
}

// Writes through the store's log: the texts are copied into it now.
void logClip(const char* format, const char* name, const std::string& value)
{
    char line[200];
    std::snprintf(line, sizeof line, format, name, value.c_str());
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(line));
}

bool fileMissing(const std::string& path) { return !vxfsExists(path.c_str()); }

bool readWhole(const std::string& path, std::vector<uint8_t>* data)
{
    // Appends to data and takes a read error for the end of the file, so true means no more than
    // that the file opened. The bank and statistics restores check the length themselves.
    FILE* f = vxfsFopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data->insert(data->end(), chunk, chunk + got);
    std::fclose(f);
    return true;
}

// The file for writing; the directory is made on first use.
FILE* openForWrite(const std::string& path)
{
    FILE* f = vxfsFopen(path.c_str(), "wb");
    if (f == nullptr) {
        const std::string dir = ccPath;
        // Makes each parent directory in turn: C: is passed over because of its colon, then
        // C:/vxBoot and C:/vxBoot/calCons are made. The results are ignored because a directory
        // may already exist; the second open decides.
        for (size_t at = dir.find('/'); at != std::string::npos; at = dir.find('/', at + 1))
            if (at > 0 && dir[at - 1] != ':')
                vxfsMkdir(dir.substr(0, at).c_str());
        f = vxfsFopen(path.c_str(), "wb");
    }
    return f;
}

void clearStatsOf(int32_t bank)
{
    // A new record has count 0 but is marked updated, so the next save takes the current value as
    // its first sample. Blocks have no statistics.
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id)
        if (rec(id).type != CC_TYPE_BLOCK) {
            stats[id] = CcStat{};
            stats[id].updated = 1;
        }
}

// A channel bank's calibration from the file of the earlier layout
// ("C:/vxBoot/ccbank<bank id>.dat": the vertical float rows, the HF table, the
// inversion balance), taken over when the bank's own file is still missing.
bool takeOverOldChannelFile(int32_t bank)
{
    int32_t bankId = -1;
    // Turns the bank number back into a channel bank id; it stays -1 for a bank that is not a
    // channel bank.
    for (int32_t k = 0; k < CC_CHANNEL_BANKS; ++k)
        if (cc_bankOfId(k) == bank)
            bankId = k;
    // The old file counts only while the new one is missing. The save in restoreBankLocked then
    // creates the new file, and later restores read that.
    if (bankId < 0 || !fileMissing(bankFile(bank, "")))
        return false;
    std::vector<uint8_t> data;
    if (!readWhole(ccChannelBankFile(bankId), &data) || !ccLoadOldChannelFile(bankId, data))
        return false;
    SYS_logMsg("cc_restoreBank: took over %s\n", reinterpret_cast<_Vx_usr_arg_t>(ccChannelBankFile(bankId)));
    return true;
}

int32_t restoreBankLocked(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    if (isExtBank(bank))
        return 0;
    // The statistics are cleared before the save, so that the save folds the values taken over in
    // as first samples. The result is that of the save: 1 here means the values are loaded but not
    // all of it was written.
    if (takeOverOldChannelFile(bank)) {
        clearStatsOf(bank);
        return cc_saveBank(bank);
    }
    std::vector<uint8_t> data;
    if (!readWhole(bankFile(bank, ""), &data)) {
        SYS_logMsg("cc_restoreBank: can't open file %s%d\n", reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank));
        return 1;
    }
    size_t at = 0;
    // The start value and the steps are those of cc_saveBank: one cc_chksum call for each
    // constant, seeded with the sum so far. A change on one side alone would make existing files
    // fail the comparison.
    uint32_t sum = 0x42;
    bool shortRead = false;
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        const size_t n = static_cast<size_t>(rec(id).size);
        if (at + n > data.size()) {
            shortRead = true;
            break;
        }
        // The values enter the live variables before the checksum has been compared. After a later
        // return of 1 the bank therefore holds whatever was read, and cc_init replaces it with
        // factory values.
        cc_constFromBytes(id, &data[at]);
        sum += cc_chksum(sum, &data[at], static_cast<uint32_t>(n));
        at += n;
    }
    clearStatsOf(bank);
    if (shortRead || at + 8 > data.size()) {
        SYS_logMsg("cc_restoreBank: read of file %s%d failed\n", reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank));
        return 1;
    }
    // Tag and checksum are the 8 bytes after the constants. The sum does not cover the tag, and a
    // different tag does not fail the restore; it only sets the bank's bit in spcExtendedMismatch.
    const uint32_t tag = getBig(&data[at]);
    const uint32_t stored = getBig(&data[at + 4]);
    if (stored != sum) {
        SYS_logMsg("cc_restoreBank: checksum %#lx of file %s%d did not match stored value %#lx\n",
                   static_cast<_Vx_usr_arg_t>(sum), reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank), static_cast<_Vx_usr_arg_t>(stored));
        return 1;
    }
    if (tag != bank1ExtndTag)
        spcExtendedMismatch |= 1u << bank;
    return 0;
}

void checkBankNumber(int32_t bank)
{
    // Bank numbers up to MAX_BANKS were once reserved; only 18 banks exist.
    SYS_ASSERT(bank >= 0 && bank < MAX_BANKS);
    SYS_ASSERT(bank < CC_BANKS);
}

}  // namespace

// --- by id -------------------------------------------------------------------------

void cc_constBytes(int32_t id, uint8_t* out)
{
    // Scalars go out most significant byte first: 3072 in two bytes becomes 0C 00, and a signed
    // word of -2 becomes FF FE. Blocks are copied as they are. out needs room for the constant's
    // full size, and no lock is taken here; cc_saveBank holds it around its calls.
    const Rec& r = rec(id);
    if (r.type == CC_TYPE_BLOCK) {
        std::memcpy(out, r.storage, static_cast<size_t>(r.size));
        return;
    }
    uint32_t v = 0;
    if (r.size == 2)
        v = r.type == CC_TYPE_UWORD ? *static_cast<const uint16_t*>(r.storage)
                                    : static_cast<uint16_t>(*static_cast<const int16_t*>(r.storage));
    else
        std::memcpy(&v, r.storage, 4);
    for (int i = 0; i < r.size; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * (r.size - 1 - i)));
}

void cc_constFromBytes(int32_t id, const uint8_t* in)
{
    // Reverses cc_constBytes. No limit is applied and no updated mark is set; at start-up
    // cc_chkLimits deals with values out of range.
    const Rec& r = rec(id);
    if (r.type == CC_TYPE_BLOCK) {
        std::memcpy(r.storage, in, static_cast<size_t>(r.size));
        return;
    }
    if (r.size == 2) {
        const auto v = static_cast<uint16_t>((in[0] << 8) | in[1]);
        std::memcpy(r.storage, &v, 2);
    } else {
        const uint32_t v = getBig(in);
        std::memcpy(r.storage, &v, 4);
    }
}

uint32_t cc_atId(int32_t id, int32_t* type)
{
    if (id < 0 || id >= CC_CONSTANT_COUNT) {
        cc_type(id);   // logs the range
        if (type != nullptr)
            *type = 0;
        return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    const Rec& r = rec(id);
    if (type != nullptr)
        *type = r.type;
    uint32_t cell = 0;
    if (r.size == 2) {
        uint16_t v;
        std::memcpy(&v, r.storage, 2);
        // A 16-bit value fills the upper half of the result: 3072 comes back as 0x0C000000. Floats
        // and longs return their 32 bits, and a block returns 0 with its type set.
        cell = uint32_t{v} << 16;
    } else if (r.type != CC_TYPE_BLOCK) {
        std::memcpy(&cell, r.storage, 4);
    }
    return cell;
}

uint32_t cc_query(int32_t id) { return cc_atId(id, nullptr); }

void* cc_blockAddress(int32_t id)
{
    const Rec& r = rec(id);
    // The pointer leads to the live storage, and the store's lock does not cover what the caller
    // does with it.
    return r.type == CC_TYPE_BLOCK ? r.storage : nullptr;
}

int32_t cc_query(void* value, int32_t id)
{
    if (value == nullptr)
        return -1;
    // Ids from the constant count upwards belong to the phase constants. For the store's own ids 0
    // means success, the reverse of cc_atIdPut.
    if (id >= CC_CONSTANT_COUNT)
        return cc_phaseQuery(value, id);
    if (id < 0)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    const Rec& r = rec(id);
    // Copies the constant's full size in the host's byte order, so value needs 2 bytes for a
    // 16-bit constant and the whole length for a block.
    std::memcpy(value, r.storage, static_cast<size_t>(r.size));
    return 0;
}

// Returns 1 when the value was stored as given. 0 covers a null value or bad type, where nothing
// is stored, but also a clipped value, which is stored; it does not mean that the constant is
// unchanged.
int32_t cc_atIdPut(int32_t id, const void* value)
{
    if (id >= CC_CONSTANT_COUNT)
        return cc_phasePut(id, value) == 1 ? 1 : 0;
    const int32_t bank = cc_getBank(id);
    SYS_ASSERT(bank >= 0);
    if (value == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    const Rec& r = rec(id);
    if (r.type == CC_TYPE_BLOCK) {
        // Blocks have neither limits nor statistics, so the bytes are taken as they are and no
        // mark is set.
        std::memcpy(r.storage, value, static_cast<size_t>(r.size));
        return 1;
    }
    if (r.type == CC_TYPE_NONE) {
        SYS_logMsg("cc_loadV(%d): bad type\n", static_cast<_Vx_usr_arg_t>(id));
        return 0;
    }
    double wanted = 0;
    // value has to point to the constant's own type, because the type of the record alone decides
    // how the bytes are read.
    switch (r.type) {
    case CC_TYPE_UWORD: wanted = *static_cast<const uint16_t*>(value); break;
    case CC_TYPE_WORD: wanted = *static_cast<const int16_t*>(value); break;
    case CC_TYPE_LONG: wanted = *static_cast<const int32_t*>(value); break;
    default: wanted = *static_cast<const float*>(value); break;
    }
    // Float limits compare as floats, integers exactly (doubles hold them all).
    const double lo = r.type == CC_TYPE_FLOAT ? static_cast<float>(r.minimum) : r.minimum;
    const double hi = r.type == CC_TYPE_FLOAT ? static_cast<float>(r.maximum) : r.maximum;
    // With the CC_ACQADG_ limits 0 and 4095, a wanted 5000 is stored as 4095, logged and answered
    // with 0. A NaN fails both comparisons, so it is stored unclipped and answered with 1.
    double v = wanted;
    if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
    if (r.type == CC_TYPE_FLOAT && v == wanted)
        std::memcpy(r.storage, value, 4);   // keeps a NaN's bits
    else
        writeValue(r, v);
    // Set even when the value was clipped or equals the old one, so the next save counts it as a
    // sample.
    stats[id].updated = 1;
    if (v == wanted || std::isnan(wanted))
        return 1;
    logClip("cc_loadV: %s was %s; clipped\n", cc_nameOf(id), valueText(r.type, wanted));
    return 0;
}

int32_t cc_setFloatById(int32_t id, float value) { return cc_tryFloatById(id, value); }

int32_t cc_tryFloatById(int32_t id, float value)
{
    // rec() asserts on an id out of range, so the range test has to come first. It also turns away
    // the phase ids that cc_atIdPut would pass on.
    if (id < 0 || id >= CC_CONSTANT_COUNT || rec(id).type != FLTCON)
        return 0;
    return cc_atIdPut(id, &value);
}

float cc_getFloatById(int32_t id)
{
    const int32_t theType = cc_type(id);
    SYS_ASSERT(theType == FLTCON);
    float v = 0;
    cc_query(&v, id);
    return v;
}

void cc_getLimits(int32_t id, void* minimum, void* maximum)
{
    const int32_t type = cc_type(id);
    if (type == CC_TYPE_BLOCK) {
        std::memset(minimum, 0, 4);
        std::memset(maximum, 0, 4);
        SYS_logMsg("cc_getLimits: Block type not supported\n");
        return;
    }
    if (type == CC_TYPE_NONE) {
        SYS_logMsg("cc_getLimits(%d): bad type\n", static_cast<_Vx_usr_arg_t>(id));
        return;
    }
    // Works on a copy of the record whose storage is turned to the caller's buffers, so writeValue
    // delivers each limit in the constant's own type and the live value stays untouched. For a bad
    // type the buffers are left as they were.
    Rec r = rec(id);
    r.storage = minimum;
    writeValue(r, r.minimum);
    r.storage = maximum;
    writeValue(r, r.maximum);
}

uint32_t cc_getFactory(int32_t id)
{
    if (id < 0 || id >= CC_CONSTANT_COUNT) {
        SYS_logMsg("cc_getFactory(%d): invalid id\n", static_cast<_Vx_usr_arg_t>(id));
        return 0;
    }
    Rec r = rec(id);
    if (r.type == CC_TYPE_BLOCK) {
        SYS_logMsg("cc_getFactory: Block not supported\n");
        return 0;
    }
    if (r.type == CC_TYPE_NONE) {
        SYS_logMsg("cc_getFactory(%d): bad type\n", static_cast<_Vx_usr_arg_t>(id));
        return 0;
    }
    uint32_t cell = 0;
    r.storage = &cell;
    writeValue(r, r.factory);
    // writeValue fills the first two bytes of the cell, which are its low half on a little-endian
    // host. The shift moves them to the upper half, the form cc_atId returns.
    if (r.size == 2)
        cell <<= 16;
    return cell;
}

// --- by name ---------------------------------------------------------------------

uint32_t cc_atString(const char* name, int32_t* type)
{
    const int32_t id = cc_idForString(name);
    if (id < 0) {
        SYS_syncLogMsg("cc_atString: no cal constant named %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(name != nullptr ? name : "(null)"));
        if (type != nullptr)
            *type = 0;
        return 0;
    }
    return cc_atId(id, type);
}

int32_t cc_atStringPut(const char* name, const void* value)
{
    const int32_t id = cc_idForString(name);
    if (id < 0) {
        SYS_syncLogMsg("cc_atStringPut: no cal constant named %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(name != nullptr ? name : "(null)"));
        return 0;
    }
    return cc_atIdPut(id, value);
}

// --- banks -------------------------------------------------------------------------

int32_t cc_saveBank(int32_t bank)
{
    checkBankNumber(bank);
    // The service banks are kept in the EEPROM image and not in files of their own, so there is
    // nothing to write and the call succeeds.
    if (isExtBank(bank))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    std::vector<uint8_t> image;
    uint32_t sum = 0x42;
    // Receives one constant at a time, so a block longer than 256 bytes would need a larger
    // buffer.
    uint8_t bytes[kProbeCatalogBytes];
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        // Folding has to come before cc_statSaveBank below, which writes the folded records. It
        // also clears the mark, so a second save without a change adds no sample.
        if (stats[id].updated != 0 && rec(id).type != CC_TYPE_BLOCK)
            cc_statFold(id);
        cc_constBytes(id, bytes);
        image.insert(image.end(), bytes, bytes + rec(id).size);
        sum += cc_chksum(sum, bytes, static_cast<uint32_t>(rec(id).size));
    }
    putBig(image, bank1ExtndTag);
    putBig(image, sum);
    const std::string path = bankFile(bank, "");
    FILE* f = openForWrite(path);
    if (f == nullptr) {
        SYS_logMsg("cc_saveBank: can't open file %s%d\n", reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank));
        calConStatus |= 1 << bank;
        return 1;
    }
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // Closing flushes buffered bytes, so a write error may show up only here. fclose stands first
    // in the expression so that the file is closed even after a failed fwrite.
    ok = std::fclose(f) == 0 && ok;
    spcExtendedMismatch &= ~(1u << bank);
    if (ok)
        calConStatus &= ~(1 << bank);
    else
        calConStatus |= 1 << bank;
    // calConStatus speaks for the constants file alone: a failed statistics file makes the call
    // return 1 but leaves the bank's bit clear. The call stands before ok so that it runs even
    // when the first file failed.
    ok = cc_statSaveBank(bank) == 0 && ok;
    if (ok)
        ++saveCounts[bank];
    return ok ? 0 : 1;
}

int32_t cc_restoreBank(int32_t bank)
{
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    return restoreBankLocked(bank);
}

int32_t cc_statSaveBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    if (isExtBank(bank))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    std::vector<uint8_t> out;
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        if (rec(id).type == CC_TYPE_BLOCK)
            continue;
        // Each record takes 16 bytes: mark, count, two zero bytes, then mean, minimum and maximum.
        // It carries no id; the position in the file identifies the constant, so saving and
        // restoring have to walk the same ids and skip the same blocks.
        const CcStat& s = stats[id];
        out.push_back(s.updated);
        out.push_back(s.count);
        out.push_back(0);
        out.push_back(0);
        putBig(out, floatBits(s.mean));
        putBig(out, floatBits(s.minimum));
        putBig(out, floatBits(s.maximum));
    }
    FILE* f = openForWrite(bankFile(bank, ".stat"));
    if (f == nullptr) {
        SYS_logMsg("cc_statSaveBank: can't open file %s%d.stat\n", reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank));
        return 1;
    }
    // A bank of blocks only has an empty statistics file.
    bool ok = out.empty() || std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

int32_t cc_statRestoreBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    if (isExtBank(bank))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    std::vector<uint8_t> data;
    if (!readWhole(bankFile(bank, ".stat"), &data)) {
        SYS_logMsg("cc_statRestoreBank: can't open file %s%d.stat\n", reinterpret_cast<_Vx_usr_arg_t>(ccPath),
                   static_cast<_Vx_usr_arg_t>(bank));
        return 1;
    }
    size_t at = 0;
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        if (rec(id).type == CC_TYPE_BLOCK)
            continue;
        // In a short file the records before this point have already been taken over. cc_init
        // answers the 1 by clearing the statistics of the whole bank.
        if (at + 16 > data.size())
            return 1;
        CcStat& s = stats[id];
        s.updated = data[at];
        s.count = data[at + 1];
        s.mean = bitsFloat(getBig(&data[at + 4]));
        s.minimum = bitsFloat(getBig(&data[at + 8]));
        s.maximum = bitsFloat(getBig(&data[at + 12]));
        at += 16;
    }
    return 0;
}

int32_t cc_saveCons()
{
    // Stops at the first bank that fails, so the banks after it are not written; the three
    // functions that follow stop in the same way.
    for (int32_t b = 0; b < CC_BANKS; ++b)
        if (!isExtBank(b) && cc_saveBank(b) != 0)
            return 1;
    return 0;
}

int32_t cc_restoreCons()
{
    for (int32_t b = 0; b < CC_BANKS; ++b)
        if (!isExtBank(b) && cc_restoreBank(b) != 0)
            return 1;
    return 0;
}

int32_t cc_saveStats()
{
    for (int32_t b = 0; b < CC_BANKS; ++b)
        if (cc_statSaveBank(b) != 0)
            return 1;
    return 0;
}

int32_t cc_restoreStats()
{
    for (int32_t b = 0; b < CC_BANKS; ++b)
        if (cc_statRestoreBank(b) != 0)
            return 1;
    return 0;
}

// Changes memory only; the bank's file keeps its contents until the next save. Blocks have no
// factory value and are filled with zeros.
void cc_toFactoryBank(int32_t bank, int32_t keepStats)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        const Rec& r = rec(id);
        if (r.type == CC_TYPE_BLOCK)
            std::memset(r.storage, 0, static_cast<size_t>(r.size));
        else
            writeValue(r, r.factory);
    }
    // With keepStats set, both the sample history and the updated marks stay as they are, so the
    // factory values themselves are not marked as new samples.
    if (keepStats == 0)
        clearStatsOf(bank);
}

void cc_toFactory()
{
    // The service banks are left alone here, although cc_toFactoryBank accepts them when called
    // directly.
    for (int32_t b = 0; b < CC_BANKS; ++b)
        if (!isExtBank(b))
            cc_toFactoryBank(b, 0);
}

int32_t cc_saveIDBank(int32_t bankId)
{
    const int32_t bank = cc_bankOfId(bankId);
    SYS_ASSERT(bank >= 0);
    return cc_saveBank(bank);
}

int32_t cc_restoreIDBank(int32_t bankId) { return cc_restoreBank(cc_bankOfId(bankId)); }
int32_t cc_statSaveIDBank(int32_t bankId) { return cc_statSaveBank(cc_bankOfId(bankId)); }
int32_t cc_statRestoreIDBank(int32_t bankId) { return cc_statRestoreBank(cc_bankOfId(bankId)); }
void cc_statClearIDBank(int32_t bankId) { cc_statClearBank(cc_bankOfId(bankId)); }
void cc_toFactoryIDBank(int32_t bankId) { cc_toFactoryBank(cc_bankOfId(bankId), 0); }

int32_t cc_initBankForSPC(int32_t bankId)
{
    // The statistics survive this reset, so values stored afterwards are averaged with the earlier
    // ones.
    cc_toFactoryBank(cc_bankOfId(bankId), 1);
    return 0;
}

uint32_t cc_bankSaves(int32_t bankId)
{
    const int32_t bank = cc_bankOfId(bankId);
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    return saveCounts[bank];
}

// --- statistics --------------------------------------------------------------------

void cc_statClearBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    if (isExtBank(bank))
        return;
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    clearStatsOf(bank);
}

void cc_statClear()
{
    for (int32_t b = 0; b < CC_BANKS; ++b)
        cc_statClearBank(b);
}

namespace {
int32_t idAt(const void* address)
{
    const auto* a = static_cast<const uint8_t*>(address);
    // Searches the ids in order and accepts an address anywhere inside a constant, not just at its
    // first byte. Blocks are passed over, so an address in a probe buffer gives -1.
    for (int32_t id = 0; id < CC_CONSTANT_COUNT; ++id) {
        const Rec& r = rec(id);
        const auto* first = static_cast<const uint8_t*>(r.storage);
        if (r.type != CC_TYPE_BLOCK && a >= first && a < first + r.size)
            return id;
    }
    return -1;
}
}  // namespace

int32_t cc_statFlagUpdate(const void* address)
{
    const int32_t id = idAt(address);
    // The id is tested first, so cc_getBank is not called with -1.
    if (id < 0 || isExtBank(cc_getBank(id))) {
        // The constants of the service banks have their statistics too: they are
        // folded in when the EEPROM image is committed.
        if (id >= 0) {
            std::lock_guard<std::recursive_mutex> hold(storeLock);
            stats[id].updated = 1;
            return 0;
        }
        SYS_logMsg("cc_statFlagUpdate(0x%x): invalid address\n", reinterpret_cast<_Vx_usr_arg_t>(address));
        return 1;
    }
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    stats[id].updated = 1;
    return 0;
}

bool cc_isMarkedChanged(const void* address)
{
    const int32_t id = idAt(address);
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    // An address that belongs to no scalar constant reads as unchanged, without a log message.
    return id >= 0 && stats[id].updated != 0;
}

void cc_statFold(int32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    const Rec& r = rec(id);
    if (r.type == CC_TYPE_BLOCK || r.type == CC_TYPE_NONE)
        return;
    CcStat& s = stats[id];
    const auto value = static_cast<float>(readValue(r));
    // Running mean: with count 2, mean 10 and a new value 13 it becomes (10 * 2 + 13) / 3 = 11.
    // The count stops at 255, as it is filed in a single byte; from then on each new value weighs
    // 1/256 and the mean slowly follows the recent values.
    s.mean = (s.mean * static_cast<float>(s.count) + value) / static_cast<float>(s.count + 1);
    // The first sample sets both extremes, whatever the cleared record holds.
    if (s.count == 0 || value < s.minimum)
        s.minimum = value;
    if (s.count == 0 || value > s.maximum)
        s.maximum = value;
    if (s.count < 255)
        ++s.count;
    s.updated = 0;
}

int32_t cc_statQuery(int32_t id, int32_t* count, float* minimum, float* mean, float* maximum)
{
    const int32_t type = cc_type(id);
    if (type == CC_TYPE_NONE || type == CC_TYPE_BLOCK) {
        SYS_logMsg("cc_statQuery(%d): bad type\n", static_cast<_Vx_usr_arg_t>(id));
        return 1;
    }
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    // Without a sample the three values are reported as 0, whatever the record's own fields hold.
    const CcStat& s = stats[id];
    *count = s.count;
    *minimum = s.count == 0 ? 0.0f : s.minimum;
    *mean = s.count == 0 ? 0.0f : s.mean;
    *maximum = s.count == 0 ? 0.0f : s.maximum;
    return 0;
}

CcStat cc_statRecord(int32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    SYS_ASSERT(id >= 0 && id < CC_CONSTANT_COUNT);
    return stats[id];
}

// --- start-up ----------------------------------------------------------------------

void cc_chkLimits()
{
    for (int32_t id = 0; id < CC_CONSTANT_COUNT; ++id) {
        const Rec& r = rec(id);
        if (r.type == CC_TYPE_BLOCK)
            continue;
        const double v = readValue(r);
        // 0.1 as a float and 0.1 as a double differ slightly, so an unrounded limit could reject a
        // float that lies exactly on it.
        const double lo = r.type == CC_TYPE_FLOAT ? static_cast<float>(r.minimum) : r.minimum;
        const double hi = r.type == CC_TYPE_FLOAT ? static_cast<float>(r.maximum) : r.maximum;
        // A NaN fails both comparisons and so passes as within limits. That is needed: the
        // uncalibrated vertical floats are NaN, and a reset would log each of them at every start.
        if (!(v < lo || v > hi))
            continue;
        logClip("cc_chkLimits: %s was %s; reset to factory\n", cc_nameOf(id), valueText(r.type, v));
        uint8_t cell[4] = {};
        Rec f = r;
        f.storage = cell;
        writeValue(f, r.factory);
        // Storing through cc_atIdPut also marks the constant as updated. The bank's file is not
        // rewritten here, so it keeps the old value until the next save.
        cc_atIdPut(id, cell);
    }
}

// Mode 1 ignores the files and gives each file bank its factory values; other modes try to restore
// first. When that fails, mode 2 puts factory values in memory but leaves the files as they are,
// while the remaining modes also write new files. The result has a bit set for each file bank that
// was reset, combined with what the service banks report.
int32_t cc_init(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> hold(storeLock);
    table();
    int32_t reset = 0;
    // Each service image takes the bank's size plus 4 bytes. The second one starts where the first
    // ends, so this length is also its offset.
    const int32_t serviceLength = cc_sizeBank(CC_SERVICE_BANK) + 4;
    reset |= initServiceBank(mode, CC_SERVICE_BANK, 0, serviceLength);
    // Has to be set before the loop below, where restores compare their files with this tag and
    // saves write it.
    bank1ExtndTag = extndTag;
    reset |= initServiceBank(mode, CC_SERVICE2_BANK_NUMBER, static_cast<uint32_t>(serviceLength),
                             cc_sizeBank(CC_SERVICE2_BANK_NUMBER) + 4);
    for (int32_t bank = 0; bank < CC_BANKS; ++bank) {
        if (isExtBank(bank))
            continue;
        if (mode != 1 && cc_restoreBank(bank) == 0) {
            if (cc_statRestoreBank(bank) != 0) {
                SYS_logMsg("cc_init: bank %d stats reset\n", static_cast<_Vx_usr_arg_t>(bank));
                clearStatsOf(bank);
            }
            continue;
        }
        reset |= 1 << bank;
        cc_toFactoryBank(bank, 0);
        if (mode == 2) {
            SYS_logMsg("cc_init: bank %d chksum failed, NOT reset to factory\n", static_cast<_Vx_usr_arg_t>(bank));
            continue;
        }
        SYS_logMsg("cc_init: bank %d reset to factory\n", static_cast<_Vx_usr_arg_t>(bank));
        if (cc_saveBank(bank) != 0)
            SYS_logMsg("cc_init: save bank %d failed\n", static_cast<_Vx_usr_arg_t>(bank));
        cc_statSaveBank(bank);
    }
    // Comes last so that it sees the values of the service banks and the file banks after loading.
    cc_chkLimits();
    return reset;
}

int32_t cc_coldStart()
{
    // The result overwrites the bits that cc_saveBank cleared on the way. Mode 1 resets each file
    // bank, so their bits are set again until the next save.
    calConStatus = cc_init(1);
    return calConStatus;
}

SHELL_VAR(calConStatus);
SHELL_VAR(spcExtendedMismatch);
SHELL_VAR(bank1ExtndTag);
SHELL_VAR(extndTag);
SHELL_VAR(factoryCalDate);
SHELL_FUNC(cc_atIdPut);
// cc_query is overloaded; the cast picks the version that copies the value to an address and
// returns a status.
SHELL_FUNC_AS("cc_query", static_cast<int32_t (*)(void*, int32_t)>(&cc_query));
SHELL_FUNC(cc_saveBank);
SHELL_FUNC(cc_restoreBank);
SHELL_FUNC(cc_statSaveBank);
SHELL_FUNC(cc_statRestoreBank);
SHELL_FUNC(cc_saveCons);
SHELL_FUNC(cc_restoreCons);
SHELL_FUNC(cc_saveStats);
SHELL_FUNC(cc_restoreStats);
SHELL_FUNC(cc_toFactoryBank);
SHELL_FUNC(cc_saveIDBank);
SHELL_FUNC(cc_restoreIDBank);
SHELL_FUNC(cc_statSaveIDBank);
SHELL_FUNC(cc_statRestoreIDBank);
SHELL_FUNC(cc_statClearIDBank);
SHELL_FUNC(cc_toFactoryIDBank);
SHELL_FUNC(cc_initBankForSPC);
SHELL_FUNC(cc_bankSaves);
SHELL_FUNC(cc_statClearBank);
SHELL_FUNC(cc_statClear);
SHELL_FUNC(cc_init);
SHELL_FUNC(cc_coldStart);
SHELL_FUNC(cc_chkLimits);
