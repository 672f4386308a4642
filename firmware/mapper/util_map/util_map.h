// The utility block's mapper area: its list, the entries the start-up script
// calls, and its two map layers (calibration/diagnostics, waveform save/recall).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "mapper/block_mapper_lists.h"
#include "mapper/mapper_control.h"
#include "mapper/rtl_data.h"

// Init: publishes UtilMapperRtlDataList in "Map_Dll" (after TmgrInit, which makes
// the table) and creates the cal/diag items and transformers.
void utilMapInit();
// Hookup: the list afresh, bound to TheUtilCppNetMgr, then the save/recall layer's
// and the cal/diag layer's items and transformers.
void utilMapHookup();
void utilMapStartup();

// Calibration/diagnostics layer: items 0x400000 (diagnostic mode) and 0x400001
// (request description), made at init and added at hookup (the hookup empties the
// list first).
void caldiagMapInit();
void mapperInitCalDiagDiagMode();
void mapperInitCalDiagSetting();
void caldiagMapHookup();
void caldiagMapStartup();
void mapCalDiagDiagModeSetting(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapCalDiagSetting(MapperRtlDataList& list, CNotifyParamRecordType record);
// The two records' blocks (made at init).
struct CalDiagDiagModeSetting;
struct CalDiagSetting;
extern CalDiagDiagModeSetting* calDiagDiagModeRTLPtr;
extern CalDiagSetting* calDiagSettingRTLPtr;

// The enumerator -> word tables of the request record, by field (for tests and
// the definition check): a field's enumerators, each with the word it maps to.
struct CalDiagTranslation {
    uint32_t enumerator;
    int32_t word;
};
struct CalDiagTranslationTable {
    const char* field;
    uint32_t paramId;
    const CalDiagTranslation* rows;
    int32_t count;
};
// The tables of the request record's enumerated words in field order, then the
// diagnostic mode's.
const CalDiagTranslationTable* calDiagTranslationTables(int32_t* count);

// Save/recall waveform layer: 8 items and 22 transformers on the utility list.
void saveRecallWfmMapHookup();
void saveWfmModeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void saveWfmReadDoneFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void saveWfmWriteDoneFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void updateRefVertPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void updateRefVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void updateRefHorzPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void deleteRef_ActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record);

// The save/recall records as the utility block receives them (native words).
using SrWords4 = std::array<uint32_t, 4>;
struct Struct_SaveWfmData {
    uint32_t mode;
    uint32_t sources[4];
    uint32_t destinations[4];
    int32_t expectedHdr[4];
    uint32_t tsQuerySrc;
    int32_t tsQueryStart;
    int32_t tsQueryStop;
    uint32_t tsQueryType;
    int32_t selFrame;
    int32_t refFrame;
    uint32_t refWfm;

    Struct_SaveWfmData() = default;
    Struct_SaveWfmData(uint32_t mode, const SrWords4& sources, const SrWords4& destinations,
                       const std::array<int32_t, 4>& expectedHdr, uint32_t tsQuerySrc, int32_t tsQueryStart,
                       int32_t tsQueryStop, uint32_t tsQueryType, int32_t selFrame, int32_t refFrame,
                       uint32_t refWfm)
        : mode(mode),
          sources{},
          destinations{},
          expectedHdr{},
          tsQuerySrc(tsQuerySrc),
          tsQueryStart(tsQueryStart),
          tsQueryStop(tsQueryStop),
          tsQueryType(tsQueryType),
          selFrame(selFrame),
          refFrame(refFrame),
          refWfm(refWfm)
    {
        std::copy(sources.begin(), sources.end(), this->sources);
        std::copy(destinations.begin(), destinations.end(), this->destinations);
        std::copy(expectedHdr.begin(), expectedHdr.end(), this->expectedHdr);
    }
    friend bool operator==(const Struct_SaveWfmData&, const Struct_SaveWfmData&) = default;
};
static_assert(sizeof(Struct_SaveWfmData) == 80, "the utility block's record size");
struct Struct_srReadDoneData {
    uint32_t mode;

    Struct_srReadDoneData() = default;
    explicit Struct_srReadDoneData(uint32_t mode) : mode(mode) {}
    friend bool operator==(const Struct_srReadDoneData&, const Struct_srReadDoneData&) = default;
};
static_assert(sizeof(Struct_srReadDoneData) == 4, "the utility block's record size");
struct Struct_srWriteDoneData {
    uint32_t mode;
    uint32_t writeDone[4];

    Struct_srWriteDoneData() = default;
    Struct_srWriteDoneData(uint32_t mode, const SrWords4& writeDone) : mode(mode), writeDone{}
    {
        std::copy(writeDone.begin(), writeDone.end(), this->writeDone);
    }
    friend bool operator==(const Struct_srWriteDoneData&, const Struct_srWriteDoneData&) = default;
};
static_assert(sizeof(Struct_srWriteDoneData) == 20, "the utility block's record size");
struct Struct_srDeleteRef {
    uint32_t ref[4];

    Struct_srDeleteRef() = default;
    explicit Struct_srDeleteRef(const SrWords4& ref) : ref{} { std::copy(ref.begin(), ref.end(), this->ref); }
    friend bool operator==(const Struct_srDeleteRef&, const Struct_srDeleteRef&) = default;
};
static_assert(sizeof(Struct_srDeleteRef) == 16, "the utility block's record size");
struct Struct_refUpdateData {
    double vertPosition;
    double vertScale;
    double horzPosition;
    uint32_t updateMask;
    uint32_t unused;   // the tail to the doubles' alignment; not part of the value

    Struct_refUpdateData() = default;
    Struct_refUpdateData(double vertPosition, double vertScale, double horzPosition, uint32_t updateMask)
        : vertPosition(vertPosition), vertScale(vertScale), horzPosition(horzPosition), updateMask(updateMask),
          unused(0)
    {
    }
    friend bool operator==(const Struct_refUpdateData& a, const Struct_refUpdateData& b)
    {
        return a.vertPosition == b.vertPosition && a.vertScale == b.vertScale && a.horzPosition == b.horzPosition &&
               a.updateMask == b.updateMask;
    }
};
static_assert(sizeof(Struct_refUpdateData) == 32, "the utility block's record size");

extern Struct_SaveWfmData* saveWfmDataRTLPtr;
extern Struct_srReadDoneData* srReadDoneRTLPtr;
extern Struct_srWriteDoneData* srWriteDoneRTLPtr;
extern Struct_srDeleteRef* srDeleteRefRTLPtr;
extern Struct_refUpdateData* refUpdateDataRTLPtr[4];
