// The output preamble's set constraints, the data range and the source list.
#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/wfm_transfer/wfm_transfer_constraints.h"
#include "constraints/wfm_transfer/wfm_transfer_ids.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_output_encoding.h"

using namespace wfmxfer;

namespace {

constexpr uint32_t kSourceParam = 0x00E6C0F0;        // saveRecallWfm_source
constexpr uint32_t kAcqModeParam = 0x00194170;       // horzCmdr_acqMode
constexpr uint32_t kMathStorageParam = 0x00B78070;   // mathMgr_vertStorageType
constexpr uint32_t kRefStorageParam = 0x00B90070;    // refMgr_vertStorageType
constexpr uint32_t kByteNrParam = 0x010C80F4;        // saveRecallWfm_preOutByteNr

// The reference whose stored format a source's class depends on: 1-3 for Ref 2-4,
// 0 for every other transfer source; -1 for a source that is none.
int32_t referenceIndex(uint32_t source, bool histogramAllowed)
{
    if (source == WFMref2 || source == WFMref3 || source == WFMref4)
        return static_cast<int32_t>(source - WFMref1) / 0x4000;
    if (source == MEAShistogram)
        return histogramAllowed ? 0 : -1;
    for (uint32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == source)
            return 0;
    return -1;
}

uint32_t u32(void* p) { return *static_cast<const uint32_t*>(p); }

}  // namespace

int32_t wfmTransferCurveClass(uint32_t source, uint32_t refDataFormat)
{
    if (source == MEAShistogram)
        return wfmCurvePixmap;
    if (source == WFMfile)
        return wfmCurveInt;
    const WfmParticularsType* p = nullptr;
    for (uint32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == source)
            p = &WfmParticulars[i];
    if (p == nullptr)
        return -1;
    if (p->wfmClass == wfmClassChannel)
        return dbDirty->getEnum(horzCmdr_acqMode, dbErrorAssert, 0) == DIGwfmDB ||
                       dbDirty->getEnum(acqMgr_acqType, dbErrorAssert, 0) == ACQzvh
                   ? wfmCurvePixmap
                   : wfmCurveInt;
    if (p->wfmClass == wfmClassMath)
        return wfmCurveFloat;
    if (dbDirty->getEnumAt(refMgr_acqType, p->number, dbErrorAssert, 0) == ACQzvh ||
        dbDirty->getEnumAt(refMgr_acqMode, p->number, dbErrorAssert, 0) == DIGwfmDB)
        return wfmCurvePixmap;
    switch (refDataFormat) {
    case WFMexplicitFP32:
        return wfmCurveFloat;
    case WFMexplicitInt16:
    case WFMexplicitInt32:
    case WFMexplicitUInt32:
    case WFMexplicitUInt64:
    case WFMexplicitFP64:
        return wfmCurveInt;
    default:
        return -1;
    }
}

namespace {

// The class of a source clients chose, with the stored format of its reference;
// -1 when the source is no transfer source (refused, not asserted: clients set it).
int32_t classOf(uint32_t source, const uint32_t* refFormats, bool histogramAllowed)
{
    const int32_t r = referenceIndex(source, histogramAllowed);
    if (r < 0)
        return -1;
    return wfmTransferCurveClass(source, refFormats[r]);
}

}  // namespace

// args: notices; out encoding, binary format, long byte count, byte order, output
// encoding; in source; in reference vertical data formats (4).
int32_t saveRecallWfmSetDataEncoding(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 9);
    const int32_t cls = classOf(u32(args[7]), static_cast<const uint32_t*>(args[8]), true);
    if (cls < 0)
        return 1;
    setSaveRecallWfmDataEncoding_cFunc(static_cast<uint32_t*>(args[2]), static_cast<uint32_t*>(args[3]),
                                       static_cast<int32_t*>(args[4]), static_cast<uint32_t*>(args[5]),
                                       static_cast<uint32_t*>(args[6]), cls);
    return 0;
}

// args: notices; out encoding; in binary format; in byte order; in source; in
// reference vertical data formats (4).
int32_t saveRecallWfmSetOutPreBinFmt(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 7);
    const int32_t cls = classOf(u32(args[5]), static_cast<const uint32_t*>(args[6]), false);
    if (cls < 0)
        return 1;
    saveRecallWfmSetWfmOutPreBnFmt_cFunc(static_cast<uint32_t*>(args[2]), u32(args[3]), u32(args[4]), cls);
    return 0;
}

// args: notices; out encoding; in byte order; in binary format.
int32_t saveRecallWfmSetOutPreBytOr(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    saveRecallWfmSetWfmOutPreBytOr_cFunc(static_cast<uint32_t*>(args[2]), u32(args[3]), u32(args[4]));
    return 0;
}

// args: notices; out encoding; out long byte count; in byte order, output
// encoding, binary format; in source; in reference vertical data formats (4).
int32_t saveRecallWfmSetOutPreByteNr(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount >= 9);
    const int32_t cls = classOf(u32(args[7]), static_cast<const uint32_t*>(args[8]), true);
    if (cls < 0)
        return 1;
    saveRecallWfmSetWfmOutPreByteNr_cFunc(static_cast<uint32_t*>(args[2]), static_cast<int32_t*>(args[3]),
                                          u32(args[4]), u32(args[5]), u32(args[6]), cls);
    return 0;
}

// args: notices; out encoding; in output encoding; in byte order; in binary format.
int32_t saveRecallWfmSetOutPreEncdg(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 6);
    saveRecallWfmSetWfmOutPreEncdg_cFunc(static_cast<uint32_t*>(args[2]), u32(args[3]), u32(args[4]), u32(args[5]));
    return 0;
}

// args: notices; out point format; in source; in reference storage types (4); in
// math storage types (4); in acquisition mode.
int32_t saveRecallWfmSetOutPrePtFmt(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 7);
    uint32_t* format = static_cast<uint32_t*>(args[2]);
    const uint32_t source = u32(args[3]);
    const auto* refStorage = static_cast<const uint32_t*>(args[4]);
    const auto* mathStorage = static_cast<const uint32_t*>(args[5]);
    const uint32_t acqMode = u32(args[6]);
    const WfmParticularsType* p = nullptr;
    for (uint32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == source)
            p = &WfmParticulars[i];
    const auto channelRule = [&] {
        *format = acqMode == DIGpkDetect || acqMode == DIGenvelope ? WFMDATAptFmtEnv : WFMDATAptFmtY;
    };
    const auto storedRule = [&](const uint32_t* storage) {
        *format = storage[p->number] == WFMexplicitMinMax ? WFMDATAptFmtEnv : WFMDATAptFmtY;
    };
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = cfNotices(args)[i].paramId;
        if (id != kSourceParam && id != kAcqModeParam && id != kMathStorageParam && id != kRefStorageParam)
            CF_UNEXPECTED_NOTICE();
        if (p == nullptr)
            continue;   // the histogram: no point format of its own
        if (p->wfmClass == wfmClassChannel && (id == kSourceParam || id == kAcqModeParam))
            channelRule();
        else if (p->wfmClass == wfmClassMath && (id == kSourceParam || id == kMathStorageParam))
            storedRule(mathStorage);
        else if (p->wfmClass == wfmClassRef && (id == kSourceParam || id == kRefStorageParam))
            storedRule(refStorage);
    }
    return 0;
}

// args: notices; out encoding; out long byte count; in binary format; in byte
// order; in source; in reference vertical data formats (4).
int32_t saveRecallWfmSetOutPreSource(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 8);
    const int32_t cls = classOf(u32(args[6]), static_cast<const uint32_t*>(args[7]), true);
    if (cls < 0)
        return 1;
    saveRecallWfmSetWfmOutPreSource_cFunc(static_cast<uint32_t*>(args[2]), static_cast<int32_t*>(args[3]), cls,
                                          u32(args[4]), u32(args[5]));
    return 0;
}

// args: notices; out point order; not used; in long byte count.
int32_t saveRecallWfmSetPtOrder(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    uint32_t* order = static_cast<uint32_t*>(args[2]);
    const int32_t byteNr = *static_cast<const int32_t*>(args[4]);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = cfNotices(args)[i].paramId;
        if (id == kSourceParam)
            continue;
        if (id != kByteNrParam)
            CF_UNEXPECTED_NOTICE();
        *order = byteNr == 8 ? WFMexplicitColOrder : WFMlinear;
    }
    return 0;
}

// args: notices; out start, stop, command, source, two enumerators, long, source
// list (12); in default start, default stop, double cursor 1 and 2 positions
// (percent), long channel record length, long math and reference record lengths
// (4 each), default source, two default enumerators, default long.
int32_t saveRecallWfmDataInitSnap(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 21);
    // The recall and power-up passes never queue it (its trigger is not in the
    // re-evaluation list); a client request inside one is refused.
    if (RecallInProgress)
        return 1;
    int32_t* start = static_cast<int32_t*>(args[2]);
    int32_t* stop = static_cast<int32_t*>(args[3]);
    uint32_t* command = static_cast<uint32_t*>(args[4]);
    uint32_t* source = static_cast<uint32_t*>(args[5]);
    uint32_t* list = static_cast<uint32_t*>(args[9]);
    if (*command == WFMdataInit) {
        *start = *static_cast<const int32_t*>(args[10]);
        *stop = *static_cast<const int32_t*>(args[11]);
        *source = u32(args[17]);
        list[0] = u32(args[17]);
        list[1] = WFMnone;
        *static_cast<uint32_t*>(args[6]) = u32(args[18]);
        *static_cast<uint32_t*>(args[7]) = u32(args[19]);
        *static_cast<int32_t*>(args[8]) = *static_cast<const int32_t*>(args[20]);
    } else if (*command == WFMdataSnap) {
        double t = 0.0;
        for (uint32_t i = 0; i < MAXWFMS; ++i) {
            if (wfmID[i] != *source)
                continue;
            const WfmParticularsType& p = WfmParticulars[i];
            if (p.wfmClass == wfmClassChannel)
                t = *static_cast<const int32_t*>(args[14]);
            else if (p.wfmClass == wfmClassMath)
                t = static_cast<const int32_t*>(args[15])[p.number];
            else
                t = static_cast<const int32_t*>(args[16])[p.number];
        }
        *start = static_cast<int32_t>(t * (*static_cast<const double*>(args[12]) / 100.0));
        *stop = static_cast<int32_t>(t * (*static_cast<const double*>(args[13]) / 100.0));
    } else {
        return 0;
    }
    *command = DONE;
    return 0;
}

// args: notices; out source list (12); out first source.
int32_t saveRecallWfmDataSources(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4);
    int32_t* list = static_cast<int32_t*>(args[2]);
    bool ended = false;
    for (int32_t i = 0; i < MAXWFMS; ++i) {
        ended = ended || static_cast<uint32_t>(list[i]) == WFMnone;
        if (ended)
            list[i] = static_cast<int32_t>(WFMnone);
    }
    sortWfmEnumList(list, MAXWFMS);
    *static_cast<int32_t*>(args[3]) = list[0];
    return 0;
}
