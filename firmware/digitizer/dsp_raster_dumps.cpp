/*
 * Shell utilities that show and exercise the raster, map and acquisition machines of the
 * demultiplexers. machineCodes cuts state codes out of four diagnostic registers and gssStateName
 * turns them into text for the state displays; other routines step the pixel clock, read raster
 * words from the DMA data register, show DSP quantities or repeat DMA transfers. The routines
 * taking an id go through instanceOf, which maps it to a register instance from 1 to 4, while
 * those taking a mask visit the selected demuxes. showDmaAll leaves its snapshot in a shared
 * record that recordedDmaAll and showAlot use afterwards.
 */
#include "digitizer/dsp_raster_dumps.h"

#include <cstdio>
#include <cstring>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_debugger.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/inventory/hw_account.h"
#include "platform/time_tag.h"
#include "shellSym.h"

namespace {

// Pairs a code with its name. The tables are searched from the start, so their order is free, but
// a code must appear once per table because the first match wins.
struct StateName {
    int32_t code;
    const char* name;
};

// Code 4 has no entry and therefore shows as "unknown".
constexpr StateName kConductor[] = {
    {0x0, "gcIdle"},        {0x1, "gcStartClear"},  {0x2, "gcStartRmach"},       {0x7, "gcStartXY"},
    {0xF, "gcStartXYclear"}, {0x5, "gcWaitOnBkPts"}, {0x6, "gcWaitOnMap"},        {0x3, "gcWaitOnMapStart"},
    {0xE, "gcWaitOnRealMapStart"}, {0x8, "gcXYrunning"}, {0x9, "gcQueueBreakPts"}, {0xA, "gcStartMap"},
    {0xB, "gcActive"},      {0xD, "gcXYstopping"},  {0xC, "gcXYstop"}};
constexpr StateName kRastMap[] = {
    {0x00, "rmIdle"},          {0x81, "rmNil"},           {0x85, "rmStartNullDma"},   {0x02, "rmStartDL"},
    {0x83, "rmAnAcqOrMore"},   {0x84, "rmDLClrAcqSync"},  {0x59, "rmStrtClearRast"},  {0x46, "rmAtLeastArast"},
    {0x58, "rmStartRast"},     {0x48, "rmBeenWarned"},    {0x5B, "rmStrtCleansing"},  {0x4A, "rmWaitOnRast"},
    {0x4B, "rmClnsngAcqSync"}, {0x0C, "rmQueueBreakPts"}, {0x0D, "rmWaitOnBrkPts"},   {0x8E, "rmStartMap"},
    {0x87, "rmWaitOnMapStart"}, {0x8F, "rmDKnil"},        {0xDA, "rmStartDK"},        {0x92, "rmDKAnAcqOrMore"},
    {0xD3, "rmDKacqSync"},     {0x54, "rmNoCleanseWaitRast"}, {0x66, "rmEtCatchUp"}, {0x78, "rmEtCatchUpStartRast"}};
constexpr StateName kMap[] = {{0, "mmOff"},        {1, "mmDeadLineFalse"}, {2, "mmPassOnPms"},    {3, "mmAcqEnded"},
                              {4, "mmTimingDL"},   {5, "mmMapStartWait"},  {6, "mmDmaStartWait"}, {7, "mmDmaGoing"},
                              {8, "mmEarlyTrue"},  {9, "mmTimingDmaDL"},   {0xA, "mmTDmaDLErlyToo"},
                              {0xF, "mmWatchForEtClear"}};
constexpr StateName kMapArb[] = {{0, "mamIdle"},         {1, "mamCowResetPend"},        {2, "mamCRandMSpend"},
                                 {3, "mamStartMap"},     {4, "mamMapBehindCow"},        {5, "mamCowBehindMap"},
                                 {6, "mamCowBehindMapStarting"}, {7, "mamMapBehindCowStarting"}};
constexpr StateName kBlank[] = {{0, "bmOff"},     {8, "bmPost0"},  {9, "bmPost1"},  {10, "bmPost2"},
                                {11, "bmPost3"},  {12, "bmPost4"}, {13, "bmPost5"}, {14, "bmPost6"},
                                {15, "bmPost7"},  {1, "bmDoTheStart"}};
// Codes from 0x20 up have bit 5 set, which machineCodes takes from bit 13 of the register, apart
// from the low five bits.
constexpr StateName kAcq[] = {
    {0x00, "amIdle"},       {0x01, "amStarted"},    {0x02, "amStartReqd"},  {0x03, "amAcqStarted"},
    {0x04, "amRunning"},    {0x10, "amReqAbort0"},  {0x11, "amReqAbort1"},  {0x12, "amReqAbort2"},
    {0x07, "amAbortRqstd"}, {0x0F, "amIncRTctr"},   {0x0E, "amAcqStopped"}, {0x16, "amReqStartN"},
    {0x17, "amReqStartM"},  {0x18, "amReqStartL"},  {0x19, "amReqStart0"},  {0x1A, "amReqStart1"},
    {0x1C, "amReqStart2"},  {0x1D, "amReqStart3"},  {0x1E, "amReqStart4"},  {0x1F, "amReqStart5"},
    {0x38, "amReqStartX7"}, {0x39, "amReqStartX6"}, {0x3A, "amReqStartX5"}, {0x3B, "amReqStartX4"},
    {0x3C, "amReqStartX3"}, {0x3D, "amReqStartX2"}, {0x3E, "amReqStartX1"}};
constexpr StateName kRandomAbort[] = {{0, "raOff"},      {4, "raDmaEmptyReset"}, {1, "raBaseTime"},
                                      {5, "raResetForRand"}, {2, "raRandomTime"}, {3, "raToAbort"}};
constexpr StateName kOneSplat[] = {{0, "odDead"},       {1, "odIdle"},          {8, "odCallTP"},
                                   {9, "odCallEat"},    {0xA, "odCallSwap"},    {0xB, "odCallBk"},
                                   {2, "odWaitStart"},  {3, "odWaitFinish"},    {0xC, "odWaitStartHO"},
                                   {0xD, "odWaitFinishHO"}, {0xE, "odWaitTposStartHO"}, {0xF, "odWaitTposFinishHO"}};
constexpr StateName kAcqQueue[] = {{0, "aqBefore1"}, {1, "aqWhile1"}, {2, "aqBefore2"}, {3, "aqWhile2"}};
constexpr StateName kBreakQueue[] = {{0, "bqNil"}, {1, "bqQueued"}, {2, "bqToRun"}, {3, "bqRunning"}};
constexpr StateName kAcqTimer[] = {{0, "atIdle"}, {1, "atReading"}, {2, "atReseting"}};

// Carries the length with the pointer, so that tables of different sizes fit in one array.
struct Table {
    const StateName* names;
    size_t count;
};
template <size_t N>
constexpr Table table(const StateName (&t)[N])
{
    return {t, N};
}
// The position is the machine number: the order must match the GSS_ constants that index codes[],
// or a code would be looked up in another machine's table.
constexpr Table kTables[GSS_MACHINES] = {table(kConductor),   table(kRastMap),   table(kMap),
                                         table(kMapArb),      table(kBlank),     table(kAcq),
                                         table(kRandomAbort), table(kOneSplat),  table(kAcqQueue),
                                         table(kBreakQueue),  table(kAcqTimer)};

using demuxio::rd;
using demuxio::wr;

// The machine codes of one demux (instance 1-4) from its diagnostic registers.
void machineCodes(int32_t k, int32_t codes[GSS_MACHINES])
{
    // The four registers are read one after another, so codes from different registers may belong
    // to slightly different moments while the machines run.
    const int32_t gss = rd(DEMUX_GSSOTHERDIAG, k);
    const int32_t rast = rd(DEMUX_RASTMAPMACHDIAGREG, k);
    const int32_t acq = rd(DEMUX_ACQMACHDIAG, k);
    const int32_t splat = rd(DEMUX_ONESPLATDISDIAG, k);
    codes[GSS_CONDUCTOR] = gss & 0xF;
    // Three machines share this register: 0x5870 splits into 0x58 rmStartRast, 7 mmDmaGoing and 0
    // bmOff.
    codes[GSS_RAST_MAP] = (rast >> 8) & 0xFF;
    codes[GSS_MAP] = (rast >> 4) & 0xF;
    codes[GSS_MAP_ARB] = (gss >> 4) & 7;
    codes[GSS_BLANK_MAP] = rast & 0xF;
    // Bit 13 moves down to bit 5 and joins the low five bits: 0x2018 gives 0x38, amReqStartX7.
    codes[GSS_ACQUISITION] = ((acq >> 13) & 1) << 5 | (acq & 0x1F);
    codes[GSS_RANDOM_ABORT] = (acq >> 5) & 7;
    codes[GSS_ONE_SPLAT] = splat & 0xF;
    codes[GSS_ACQ_QUEUE] = (splat >> 6) & 3;
    codes[GSS_BREAK_POINTS_QUEUE] = (splat >> 4) & 3;
    codes[GSS_ACQ_TIMER] = (gss >> 7) & 3;
}

int32_t instanceOf(int id)
{
    const int32_t k = demuxInstanceOf(id);
    // Callers must test for 0 and give up, since for demux registers instance 0 is the broadcast
    // one and not a single demux.
    if (k == 0) {
        std::printf("which dmux?\n");
        return 0;
    }
    return k;
}

// A name cut to the 14 characters of a table column.
void cell(char* out, const char* name)
{
    // Short names are padded and long ones cut, so columns line up: "rmNoCleanseWaitRast" becomes
    // "rmNoCleanseWai". The buffer needs at least 15 characters.
    std::snprintf(out, 16, "%-14.14s", name);
}

// Register snapshots of the DMA table, filled where transfers start and stop.
struct DmaSnapshot {
    int32_t codes[4][GSS_MACHINES];
    int32_t requesting[4];
    int32_t buffer[4];
};
// Starts as all zeros, which dmaTable prints as idle, empty and the names for code 0 until
// showDmaAll stores a snapshot.
DmaSnapshot recorded = {};

void dmaTable(const DmaSnapshot& s)
{
    char c[4][16];
    // Captures the cells by reference, so it prints what they hold at the call. All four must be
    // refilled before each row, and a format must take exactly four strings.
    auto row = [&](const char* format) { std::printf(format, c[0], c[1], c[2], c[3]); };
    for (int k = 0; k < 4; ++k)
        cell(c[k], s.requesting[k] ? "requesting" : "idle");
    row(" Dma        %s %s %s %s\n");
    for (int k = 0; k < 4; ++k)
        cell(c[k], s.buffer[k] == 1 ? "full" : (s.buffer[k] == 0 ? "empty" : "undefined"));
    row(" Dma buffer   %s %s %s %s\n");
    // Both arrays are walked by the same index, so a machine and its row format must stay at the
    // same position.
    const int32_t machines[4] = {GSS_CONDUCTOR, GSS_RAST_MAP, GSS_MAP, GSS_BLANK_MAP};
    const char* formats[4] = {" Conductor    %s %s %s %s\n", " Rast Machine %s %s %s %s\n",
                              " Map Machine  %s %s %s %s\n", "Blank Machine %s %s %s %s\n"};
    for (int m = 0; m < 4; ++m) {
        for (int k = 0; k < 4; ++k)
            cell(c[k], gssStateName(machines[m], s.codes[k][machines[m]]));
        row(formats[m]);
    }
}

DmaSnapshot snapshotNow()
{
    DmaSnapshot s{};
    // Register instances run from 1 to 4, the snapshot arrays from 0 to 3.
    for (int32_t k = 1; k <= 4; ++k) {
        machineCodes(k, s.codes[k - 1]);
        s.requesting[k - 1] = rd(DEMUX_DMAREQUEST, k);
        const int32_t full = rd(DEMUX_DMABUFFERFULL, k), empty = rd(DEMUX_DMABUFFEREMPTY, k);
        // 1 means full and 0 means empty. When both flags or neither are set the result is 2,
        // which dmaTable prints as undefined.
        s.buffer[k - 1] = full && !empty ? 1 : (!full && empty ? 0 : 2);
    }
    return s;
}

bool tagsEnabled(int32_t k, bool print)
{
    // The conditions are tried in turn and the first that holds is the one reported, so later
    // reasons may also apply without being printed.
    if (rd(DEMUX_CLIPTOSCREEN, k)) {
        if (print)
            std::printf("Tags Enabled due to ClipToScreen, register 0x56\n");
        return true;
    }
    if (rd(DEMUX_TAGSEN, k)) {
        if (print)
            std::printf("Tags Enabled due to Tags Enabled, register 0x30\n");
        return true;
    }
    const int32_t chans = rd(DEMUX_CHANEN, k);
    // chans & (chans - 1) clears the lowest set bit, so the result is nonzero only with two or
    // more channels: 5 & 4 = 4, but 4 & 3 = 0.
    if ((chans & (chans - 1)) != 0 && rd(DEMUX_CHANPRIORITY, k) != 0) {
        if (print)
            std::printf("Tags Enabled due to more than one chop channel on, with priority, register 0x30\n");
        return true;
    }
    return false;
}

// Tags double the words of a line. The test runs without printing, so dumps are not mixed with the
// reasons.
int32_t lineWords(int32_t k) { return tagsEnabled(k, false) ? 250 : 125; }

// Bit k - 1 selects instance k. The plain function pointer accepts only lambdas without captures,
// and even mask 15 makes four separate calls.
void forMask(int mask, void (*f)(int32_t k))
{
    for (int32_t k = 1; k <= 4; ++k)
        if (mask & (1 << (k - 1)))
            f(k);
}

}  // namespace

const char* gssStateName(int32_t machine, int32_t code)
{
    // Machine and code may be any value: both lookups fall back to a constant string, so the
    // result can go straight to a %s and must not be freed.
    if (machine < 0 || machine >= GSS_MACHINES)
        return "unknown";
    const Table& t = kTables[machine];
    for (size_t i = 0; i < t.count; ++i)
        if (t.names[i].code == code)
            return t.names[i].name;
    return "unknown";
}

int showGssStates(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    // The labels are printf formats in machine order, each taking one unsigned long.
    static const char* const kLabels[GSS_MACHINES] = {
        "Grey Scale Conductor:  %2lx  ", "    Rast Map Machine:  %2lx  ", "         Map Machine:  %2lx  ",
        "     Map Arb Machine:  %2lx  ", "   Blank Map Machine:  %2lx  ", " Acquisition Machine:  %2lx  ",
        "Random Abort Machine:  %2lx  ", "  One Splat Dispatch:  %2lx  ", "           Acq Queue:  %2lx  ",
        "  Break Points Queue:  %2lx  ", "   Acq Timer Machine:  %2lx  "};
    int32_t codes[GSS_MACHINES];
    machineCodes(k, codes);
    for (int m = 0; m < GSS_MACHINES; ++m) {
        std::printf(kLabels[m], static_cast<unsigned long>(codes[m]));
        std::printf("%s\n", gssStateName(m, codes[m]));
    }
    return 0;
}

void showDmaAll()
{
    // Stored before printing, so that recordedDmaAll can show the same moment again later.
    recorded = snapshotNow();
    dmaTable(recorded);
}

void recordedDmaAll() { dmaTable(recorded); }

void showAlot()
{
    // paiDIMEnable(1) at the end undoes this. An early return added in between would leave it at
    // 0.
    paiDIMEnable(0);   // disableCollisions
    showDmaAll();
    char c[4][16];
    // Uses the snapshot showDmaAll has just stored, so this row belongs to the same sample as the
    // table above it.
    for (int32_t k = 1; k <= 4; ++k)
        cell(c[k - 1], gssStateName(GSS_ACQUISITION, recorded.codes[k - 1][GSS_ACQUISITION]));
    std::printf(" Acquisition  %s %s %s %s\n", c[0], c[1], c[2], c[3]);
    int32_t rt[4];
    // Read afresh from bits 10 to 12, hence slightly later than the snapshot: 0x1400 gives 5.
    for (int32_t k = 1; k <= 4; ++k)
        rt[k - 1] = (rd(DEMUX_ACQMACHDIAG, k) >> 10) & 7;
    std::printf(" RT counter      %1d              %1d              %1d              %1d\n", rt[0], rt[1], rt[2], rt[3]);
    paiDIMEnable(1);   // enableCollisions
}

void historyOfTransfers()
{
    // No transfer fills these records here: they print empty.
    std::printf("(time x5.24288mSec)\n");
    std::printf("        %s %s howMany  whatItWas  deltaTime  howLong\n", "whoStarted", "whoWasLast");
    for (int i = 0; i < 20; ++i) {
        // The oldest row leaves the deltaTime column blank, so its format takes one number fewer
        // than the others. The two printf calls below must keep matching argument lists.
        const char* format = i == 0 ? "Oldest      %s     %s%7ld    %s                %4ld\n"
                                    : (i == 19 ? "Most recent %s     %s%7ld    %s      %4ld      %4ld\n"
                                               : "            %s     %s%7ld    %s      %4ld      %4ld\n");
        if (i == 0)
            std::printf(format, "----", "----", 0L, "Update", 0L);
        else
            std::printf(format, "----", "----", 0L, "Update", 0L, 0L);
    }
}

void historyOfChecks(int count)
{
    // Zero, negative or too large a count means the whole ring.
    if (count <= 0 || count > ZVH_EVENT_RING)
        count = ZVH_EVENT_RING;
    std::printf("Who  When   Dma   Buffer  Conductor  Rast Mach  Map Mach  Blank Mach  Acq\n");
    // The oldest record is the one written next; a slot never written names no demux.
    const int next = circleCheck >= 0 && circleCheck < ZVH_EVENT_RING ? circleCheck : 0;
    uint16_t first = 0;
    // The walk goes from oldest to newest and unused slots do not count as shown, so a small count
    // gives the oldest records, not the latest.
    for (int n = 0, shown = 0; n < ZVH_EVENT_RING && shown < count; ++n) {
        const ZvhEventRecord& e = zvhEventRing[(next + n) % ZVH_EVENT_RING];
        if (e.whoChecked == 0)
            continue;
        // The first record shown becomes time zero for the When column.
        if (shown++ == 0)
            first = e.whenChecked;
        char who[8];
        // The lowest of the first three bits decides the letter; any other nonzero value prints as
        // D.
        std::snprintf(who, sizeof who, "%s", e.whoChecked & 1 ? "A" : e.whoChecked & 2 ? "B" : e.whoChecked & 4 ? "C" : "D");
        // The 16-bit subtraction stays correct across one wrap of the counter: 0x0010 after 0xFFF0
        // gives 32. The state fields are cut out at the same bit positions as in machineCodes.
        std::printf(" %s %4ld  %s %s %s %s %s %s %s\n", who, static_cast<long>(static_cast<uint16_t>(e.whenChecked - first)),
                    (e.rastEvCheck & 0x40) ? "req " : "idle", (e.rastEvCheck & 0x80) ? "full " : "empty",
                    gssStateName(GSS_CONDUCTOR, e.gssOtherCheck & 0xF),
                    gssStateName(GSS_RAST_MAP, (e.rastMapCheck >> 8) & 0xFF),
                    gssStateName(GSS_MAP, (e.rastMapCheck >> 4) & 0xF), gssStateName(GSS_BLANK_MAP, e.rastMapCheck & 0xF),
                    gssStateName(GSS_ACQUISITION, ((e.acqCheck >> 13) & 1) << 5 | (e.acqCheck & 0x1F)));
    }
}

void vrskDspQuants()
{
    constexpr int kIds[4] = {1, 2, 4, 8};
    // Sent to all DSPs before the first register read; 0x0E00 goes out after the last one. New DSP
    // accesses belong between the two.
    dspCommand(15, 0x0F00);
    UINT32 p[4];
    // Each DSP may have its own pointer, so four values are kept for the restore below.
    for (int k = 0; k < 4; ++k)
        p[k] = dspRegGet(kIds[k], 0x1F00) & 0xFFFF;
    std::printf("P's were:    dmuxA  dmuxB  dmuxC  dmuxD\n");
    // P1 is taken from bits 8 to 12 and P2 from bits 0 to 4: a pointer of 0x150A prints as 15 and
    // a.
    std::printf("P1       %6lx %6lx %6lx %6lx\n", (p[0] >> 8) & 0x1FUL, (p[1] >> 8) & 0x1FUL, (p[2] >> 8) & 0x1FUL,
                (p[3] >> 8) & 0x1FUL);
    std::printf("P2       %6lx %6lx %6lx %6lx\n", p[0] & 0x1FUL, p[1] & 0x1FUL, p[2] & 0x1FUL, p[3] & 0x1FUL);
    static const struct {
        int r1;
        const char* label;
    } kQuantities[7] = {{20, "Bank0"},          {21, "Bank1"},          {25, "Buffer Stop"}, {26, "Current Buf Start"},
                        {27, "Trig Back up"}, {28, "Buffer Length"}, {22, "A one"}};
    // Indexed by the 2-bit tag above the value: 0x02001234 prints as (-)001234.
    static const char* const kSigns[4] = {"   ", "(+)", "(-)", "(*)"};
    for (const auto& q : kQuantities) {
        UINT32 v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = dspR1Get(kIds[k], q.r1);
        char label[24];
        // Right-aligns the name in 18 places. The closing bracket comes from the next format.
        std::snprintf(label, sizeof label, "(%18s", q.label);
        std::printf("%2d%s)  %s%06lx %s%06lx %s%06lx %s%06lx\n", q.r1, label, kSigns[(v[0] >> 24) & 3],
                    static_cast<unsigned long>(v[0] & 0xFFFFFF), kSigns[(v[1] >> 24) & 3],
                    static_cast<unsigned long>(v[1] & 0xFFFFFF), kSigns[(v[2] >> 24) & 3],
                    static_cast<unsigned long>(v[2] & 0xFFFFFF), kSigns[(v[3] >> 24) & 3],
                    static_cast<unsigned long>(v[3] & 0xFFFFFF));
    }
    // Written one DSP at a time, since the saved pointers can differ; they are then read again to
    // show the result.
    for (int k = 0; k < 4; ++k)
        dspRegSet(kIds[k], 0x1F00, p[k]);
    std::printf("P's are now: dmuxA  dmuxB  dmuxC  dmuxD\n");
    for (int k = 0; k < 4; ++k)
        p[k] = dspRegGet(kIds[k], 0x1F00) & 0xFFFF;
    std::printf("P1       %6lx %6lx %6lx %6lx\n", (p[0] >> 8) & 0x1FUL, (p[1] >> 8) & 0x1FUL, (p[2] >> 8) & 0x1FUL,
                (p[3] >> 8) & 0x1FUL);
    std::printf("P2       %6lx %6lx %6lx %6lx\n", p[0] & 0x1FUL, p[1] & 0x1FUL, p[2] & 0x1FUL, p[3] & 0x1FUL);
    dspCommand(15, 0x0E00);
}

int readRegFromDemux(int, int r1Number)
{
    constexpr int kIds[4] = {1, 2, 4, 8};
    // Keeps the number within the range dspR1Get asserts: 70 becomes 6.
    const int r = r1Number & 63;
    std::printf("duh    dmuxA     dmuxB     dmuxC     dmuxD\n");
    UINT32 v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = dspR1Get(kIds[k], r);
    std::printf("%2d  %08lx  %08lx  %08lx  %08lx\n", r, static_cast<unsigned long>(v[0]), static_cast<unsigned long>(v[1]),
                static_cast<unsigned long>(v[2]), static_cast<unsigned long>(v[3]));
    // The return value is the entry of the last demux, identifier 8, with its tag bits.
    return static_cast<int>(v[3]);
}

void startAcqAndFreeze(int mask)
{
    // Acquisition is started before the RAM configuration is written. The value here and the one
    // unFreeze writes differ only in bit 9.
    startAcq();
    forMask(mask, [](int32_t k) { wr(DEMUX_RAMCONFIG, k, 0x4000); });
}

void unFreeze(int mask)
{
    // Mask 15 uses one write to instance 0, so all four change together; other masks write the
    // demuxes in turn.
    if (mask == 15) {
        wr(DEMUX_RAMCONFIG, 0, 0x4200);
        return;
    }
    forMask(mask, [](int32_t k) { wr(DEMUX_RAMCONFIG, k, 0x4200); });
}

void strobePixClk(int mask, int count)
{
    // Each round strobes every selected demux once before the next round begins. A count of zero
    // or less does nothing.
    for (int n = 0; n < count; ++n)
        forMask(mask, [](int32_t k) { wr(DEMUX_DIAGREG, k, 0x1200); });
}

int singleStepPix(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    wr(DEMUX_MISC3, k, 0);
    wr(DEMUX_PIXUPCLKHH, k, 0);
    wr(DEMUX_UPPIXCLKEN, k, 1);
    return 0;
}

int unSingleStepPix(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    // Only this register is set back; the other two written by singleStepPix keep their values.
    wr(DEMUX_MISC3, k, 1);
    return 0;
}

int stepPixRead(int id)
{
    // The identifier is checked by singleStepPix, so the read is reached only for a valid one. The
    // demux stays in single-step mode afterwards.
    if (singleStepPix(id) != 0)
        return -1;
    return rdDemuxReg(id, 99);
}

int readWeightRam(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    // The address is set once, before 256 reads in a row. Only the last of each sixteen is
    // printed, which gives 16 numbers.
    wr(DEMUX_WTRAMADDR, k, 0);
    for (int line = 0; line < 16; ++line) {
        int32_t last = 0;
        for (int n = 0; n < 16; ++n)
            last = rd(DEMUX_WTRAMDATA, k);
        std::printf(" %2x", static_cast<unsigned>(last));
    }
    std::printf("\n");
    return 0;
}

int readAline(int id, int words)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    for (int n = 0; n < words; ++n) {
        const int32_t w = rd(DEMUX_DMADATA, k) & 0xFFFF;
        // Only the first word is tested as a header; the dump goes on whatever it is.
        if (n == 0)
            std::printf(w == 0xFF1F ? "Valid header =" : "Invalid header =");
        // The request flag is read after the word, so a star means the demux was still requesting
        // once that word had been taken.
        std::printf(rd(DEMUX_DMAREQUEST, k) ? "*%04x" : " %04x", static_cast<unsigned>(w));
        // Sixteen words to a row: a line of 125 words fills seven rows and leaves 13 on the
        // eighth.
        if ((n % 16) == 15)
            std::printf("\n");
    }
    std::printf("\n");
    return 0;
}

int readRasLine(int id, int lines)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    // Fixed once for the whole dump, so a change of the tag settings during it does not alter the
    // line length.
    const int32_t words = lineWords(k);
    std::printf("dumping %d words\n", static_cast<int>(words));
    std::printf("dumping %ld lines\n", static_cast<long>(lines));
    for (int line = 0; line < lines; ++line) {
        std::printf("line %ld\n", static_cast<long>(line));
        readAline(id, words);
    }
    return 0;
}

// At 200 lines this reads 25000 words, or 50000 with tags enabled.
int readRaster(int id) { return readRasLine(id, 200); }

int areTagsEnabled(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    return tagsEnabled(k, true) ? 1 : 0;
}

int syncToLine(int id)
{
    const int32_t k = instanceOf(id);
    if (k == 0)
        return -1;
    const int32_t words = lineWords(k);
    // Makes at most words + 1 reads, 126 without tags or 251 with them, so it ends even when no
    // header turns up. The dump follows in either case.
    for (int32_t n = 0; n <= words; ++n)
        if ((rd(DEMUX_DMADATA, k) & 0xFFFF) == 0xFF1F)
            break;
    return readAline(id, words);
}

void writeMapBufIntoDemux(int mask)
{
    // Rounds the base down to 16 bytes. 52112 is a multiple of 16, so the result keeps that
    // alignment.
    const UINT32 address = (static_cast<UINT32>(hwAccount.Acq_memActual) & ~0xFu) - 52112u;
    // Address and count must be set before the write command 0x0900, and the loop must then send
    // exactly the announced number of words.
    dspRegSet(mask, 0x1800, address);
    dspRegSet(mask, 0x1900, kMapBufferWords);
    dspCommand(mask, 0x0900);
    for (int n = 0; n < kMapBufferWords; ++n)
        toPd(mask, mapBuffer[n]);
}

void loadPatIntoMapBuf(int mask)
{
    // Must run first, because the transfer sends whatever mapBuffer holds at that moment.
    laDebugPat();
    writeMapBufIntoDemux(mask);
}

int repeatStartDma(int mask, int loops, int spin)
{
    if (spin <= 0)
        spin = 100000;
    auto busy = [](int n) {
        // volatile stops the compiler from removing the empty loop. The delay it gives depends on
        // the processor speed.
        volatile int sink = 0;
        for (int i = 0; i < n; ++i)
            sink = i;
        (void)sink;
    };
    for (int loop = 0; loop < loops; ++loop) {
        startDma(mask);
        // Gives the transfer time to run before the first check; spin sets how long.
        busy(spin);
        for (int32_t k = 1; k <= 4; ++k) {
            if (!(mask & (1 << (k - 1))))
                continue;
            if (rd(DEMUX_DMAREQUEST, k)) {
                std::printf("Demux %ld is requesting\n", static_cast<long>(k));
                int polls = 0;
                // Each poll spins again, so the limit is 10000 times spin passes, a billion with
                // the default. Raising spin also delays the report of a hang.
                while (polls < 10000 && rd(DEMUX_DMAREQUEST, k)) {
                    busy(spin);
                    ++polls;
                }
                // The loop can end by its limit or by the request dropping, so the flag is read
                // once more to tell the two apart.
                if (rd(DEMUX_DMAREQUEST, k)) {
                    std::printf("Demux %ld is hung requesting\n", static_cast<long>(k));
                    return -1;
                }
            }
            // The count comes from a single register instance and is read again for each selected
            // demux.
            int32_t count = raxRead(dsyRegister(DSY_DMAXfrCntLo), 0, 0) & 0xFFFF;
            // 0 and 35264 are the two counts accepted here as settled; any other value is reported
            // and polled.
            if (count != 0 && count != 35264) {
                std::printf("Dsy dma count = %d\n", static_cast<int>(count));
                int polls = 0;
                // These polls have no spin between them, so this limit runs out much sooner than
                // the one for the request flag.
                while (polls < 10000 && count != 0 && count != 35264) {
                    count = raxRead(dsyRegister(DSY_DMAXfrCntLo), 0, 0) & 0xFFFF;
                    ++polls;
                }
                if (count != 0 && count != 35264) {
                    std::printf("Dsy hung on loop = %ld\n", static_cast<long>(loop));
                    // A hang ends the whole run at once; the remaining demuxes and loops are not
                    // tried.
                    return -1;
                }
            }
        }
    }
    // Also returned when loops is zero or negative, in which case no transfer was started.
    return 0;
}

SHELL_FUNC(gssStateName);
SHELL_FUNC(showGssStates);
SHELL_FUNC(showDmaAll);
SHELL_FUNC(recordedDmaAll);
SHELL_FUNC(showAlot);
SHELL_FUNC(historyOfTransfers);
SHELL_FUNC(historyOfChecks);
SHELL_FUNC(vrskDspQuants);
SHELL_FUNC(readRegFromDemux);
SHELL_FUNC(startAcqAndFreeze);
SHELL_FUNC(unFreeze);
SHELL_FUNC(strobePixClk);
SHELL_FUNC(singleStepPix);
SHELL_FUNC(unSingleStepPix);
SHELL_FUNC(stepPixRead);
SHELL_FUNC(readWeightRam);
SHELL_FUNC(readAline);
SHELL_FUNC(readRasLine);
SHELL_FUNC(readRaster);
SHELL_FUNC(areTagsEnabled);
SHELL_FUNC(syncToLine);
SHELL_FUNC(writeMapBufIntoDemux);
SHELL_FUNC(loadPatIntoMapBuf);
SHELL_FUNC(repeatStartDma);
