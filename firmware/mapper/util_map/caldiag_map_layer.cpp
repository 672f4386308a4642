// The calibration/diagnostics map layer: the diagnostic settings become the
// diagnostic-mode record and the request record of the utility block, and the
// power-up diagnostics learn the power-up mode and count of the first request.
#include <cstdlib>
#include <cstring>

#include "diagnostics/powerup_diags.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/mapper_assert.h"
#include "mapper/util_map.h"
#include "mapper/util_map_ids.h"
#include "mapper/util_map_assert.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vertical/cal_underway.h"

using namespace utilmap;

// The mapper's own copies of the records, in the same memory that the items below point to. The
// mapping functions write them; the executors read the block's separate copies, which are filled
// by delivery.
CalDiagDiagModeSetting* calDiagDiagModeRTLPtr = nullptr;
CalDiagSetting* calDiagSettingRTLPtr = nullptr;

namespace {

// Must stay equal to the word of DIAGcalRequest in kRequest, since mapCalDiagSetting compares
// after the translation.
constexpr int32_t kCalibrationRequestWord = 3;   // DIAGcalRequest


constexpr int32_t kDiagModeItem = 0x400000;
constexpr int32_t kCalDiagItem = 0x400001;
constexpr uint32_t kTestKeyBytes = 7;   // six characters and the NUL

// Made at init, added at hookup.
MapperRtlData* diagModeItem = nullptr;
MapperRtlData* calDiagItem = nullptr;
MapperTransformer* diagModeTransformer = nullptr;
MapperTransformer* calDiagTransformer = nullptr;

// Two enumerators share the word 4, so the request cannot be turned back into its enumerator from
// the record alone.
const CalDiagTranslation kRequest[] = {{DIAGnoRequest, 0}, {DIAGpowerupRequest, 1}, {DIAGtestRequest, 2},
                                       {DIAGcalRequest, 3}, {DIAGrequest, 4},        {DIAGrequestFromUI, 4}};
// ALL is the only subsystem with a row; another value committed with a request ends in the
// assertion of translate.
const CalDiagTranslation kSubsystem[] = {{ALL, 0}};
// Word 0 means all channels, which leaves the channel numbers counting from 1: WFMch8 becomes 8.
const CalDiagTranslation kChannel[] = {{ALL, 0},    {WFMch1, 1}, {WFMch2, 2}, {WFMch3, 3}, {WFMch4, 4},
                                       {WFMch5, 5}, {WFMch6, 6}, {WFMch7, 7}, {WFMch8, 8}};
const CalDiagTranslation kLevel[] = {{DIAGsubsystem, 0}, {DIAGarea, 1}, {DIAGtest, 2}};
const CalDiagTranslation kSwitch[] = {{OFF, 0}, {ON, 1}};
const CalDiagTranslation kPuMode[] = {{DIAGuserMode, 1}, {DIAGfactoryMode, 0}, {DIAGfieldSvcMode, 0}};

// The row count comes from sizeof, so rows must be an array and not a pointer to one.
#define CALDIAG_TABLE(field, param, rows) {field, param, rows, static_cast<int32_t>(sizeof rows / sizeof rows[0])}
// Gives callers the same row arrays that the mapping functions translate with, so a changed row
// shows in both places. A newly translated field needs its own entry here besides its
// CALDIAG_TRANSLATE line, or a check over the tables passes it by.
const CalDiagTranslationTable kTables[] = {
    CALDIAG_TABLE("calDiagRequest", diag_calDiagRequest, kRequest),
    CALDIAG_TABLE("calSubsystem", diag_calSubsystem, kSubsystem),
    CALDIAG_TABLE("calChannel", diag_calChannel, kChannel),
    CALDIAG_TABLE("diagLevel", diag_level, kLevel),
    CALDIAG_TABLE("clearFailures", diag_failuresClear, kSwitch),
    CALDIAG_TABLE("loop", diag_controlLoop, kSwitch),
    CALDIAG_TABLE("halt", diag_controlHalt, kSwitch),
    CALDIAG_TABLE("guardband", diag_controlGuardBand, kSwitch),
    CALDIAG_TABLE("debug", diag_controlDebug, kSwitch),
    CALDIAG_TABLE("rsi", diag_controlRSI, kSwitch),
    CALDIAG_TABLE("puMode", diag_puMode, kPuMode),
    CALDIAG_TABLE("diagMode", diag_mode, kSwitch),
};
#undef CALDIAG_TABLE

// The word of the enumerator in the table; -1 when the table does not list it.
int32_t lookUp(const CalDiagTranslation* rows, size_t count, uint32_t value)
{
    // The first matching row wins. The words in the tables are 0 or more, which leaves -1 free to
    // mean "not listed".
    for (size_t i = 0; i < count; ++i)
        if (rows[i].enumerator == value)
            return rows[i].word;
    return -1;
}

// The row count N is deduced from the array, so a longer table needs no change at the call. The
// value is read from the checkpoint view, that is, as committed, and place names the field in the
// assertion when no row fits.
template <size_t N>
int32_t translate(const CalDiagTranslation (&rows)[N], uint32_t paramId, const char* place)
{
    int32_t word = lookUp(rows, N, dbCheckPoint->getEnum(paramId, dbErrorAssert, 0));
    if (word < 0)
        assertFailedAt(place);
    return word;
}

// A translation with its own assertion text, so that the failed field is named.
#define CALDIAG_TRANSLATE(rows, param, line) translate(rows, param, "../src/caldiagMapLayer.cpp, line " #line)

}  // namespace

// The tables are static, so the pointer stays valid for the whole run; count must not be null.
const CalDiagTranslationTable* calDiagTranslationTables(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof kTables / sizeof kTables[0]);
    return kTables;
}

// Makes the records, items and transformers without connecting them; caldiagMapHookup asserts that
// this has been done.
void caldiagMapInit()
{
    mapperInitCalDiagDiagMode();
    mapperInitCalDiagSetting();
}

void mapperInitCalDiagDiagMode()
{
    calDiagDiagModeRTLPtr = static_cast<CalDiagDiagModeSetting*>(std::malloc(sizeof(CalDiagDiagModeSetting)));
    SYS_ASSERT(calDiagDiagModeRTLPtr != nullptr);
    diagModeItem = new MapperRtlData(kDiagModeItem, calDiagDiagModeRTLPtr, sizeof(CalDiagDiagModeSetting));
    // Element -1 stands for a parameter without elements. The transformer does nothing until the
    // hookup adds it to the mapper control.
    diagModeTransformer = new MapperTransformer(CNotifyParamRecordType{diag_mode, -1}, UtilMapperRtlDataList,
                                                &mapCalDiagDiagModeSetting);
}

void mapperInitCalDiagSetting()
{
    // Cleared at each init, so the flag can only become true through a mapping that runs
    // afterwards.
    calDiagSetting_firstDownmapOccured.store(false, std::memory_order_release);
    calDiagSettingRTLPtr = static_cast<CalDiagSetting*>(std::malloc(sizeof(CalDiagSetting)));
    SYS_ASSERT(calDiagSettingRTLPtr != nullptr);
    calDiagItem = new MapperRtlData(kCalDiagItem, calDiagSettingRTLPtr, sizeof(CalDiagSetting));
    // Only the request parameter is subscribed. Level, channel, key and the other settings are
    // picked up when a request is mapped, so they must be committed before it or together with it.
    calDiagTransformer = new MapperTransformer(CNotifyParamRecordType{diag_calDiagRequest, -1},
                                               UtilMapperRtlDataList, &mapCalDiagSetting);
}

// Each item goes into the list before its transformer is added, so that a mapping function finds
// the item it opens.
void caldiagMapHookup()
{
    SYS_ASSERT(diagModeItem != nullptr && calDiagItem != nullptr && MapperControlPtr != nullptr);
    UtilMapperRtlDataList.addRtlData(*diagModeItem);
    MapperControlPtr->addTransformer(*diagModeTransformer);
    UtilMapperRtlDataList.addRtlData(*calDiagItem);
    MapperControlPtr->addTransformer(*calDiagTransformer);
}

void caldiagMapStartup() {}

void mapCalDiagDiagModeSetting(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // Returning before the item is opened leaves the record as it was and sends nothing. The
    // skipped change is not noted here; the parameter must be reported again after the calibration
    // to take effect.
    if (calIsUnderway())
        return;
    auto* setting = static_cast<CalDiagDiagModeSetting*>(list.openDataForWrite(kDiagModeItem)->getDataPtr());
    dbmsInOutCurrValueDataType value;
    // Reads through the database interface with the identifier from the notification, unlike the
    // request mapping, which uses the checkpoint view and fixed identifiers.
    int32_t dbReturnStatus = DbmsInterfaceLibPtr->dbmsGet(DBMS_CLIENT_MAPPER, record.paramId, &value, -1);
    MAPPER_ASSERT(EXIT_SUCCESS == dbReturnStatus, "../src/caldiagMapLayer.cpp, line 444");
    // The 2 is the number of rows in kSwitch and must follow that table.
    int32_t word = lookUp(kSwitch, 2, value.enumValue);
    MAPPER_ASSERT_AS(word >= 0, "0", "../src/caldiagMapLayer.cpp, line 463");
    setting->diagMode = word;
}

// Builds the whole request record from the committed settings, whichever notification started it.
// While a calibration runs it returns at once, and then calDiagSetting_firstDownmapOccured is not
// set either.
void mapCalDiagSetting(MapperRtlDataList& list, CNotifyParamRecordType)
{
    if (calIsUnderway())
        return;
    auto* s = static_cast<CalDiagSetting*>(list.openDataForWrite(kCalDiagItem)->getDataPtr());
    // DIAGtestRequest gives 2; DIAGcalRequest gives 3 and is turned into 0 just below.
    s->calDiagRequest = CALDIAG_TRANSLATE(kRequest, diag_calDiagRequest, 568);
    // The diagnostics executor runs no calibration (it would stop its task on one):
    // such a request goes down as no request.
    if (s->calDiagRequest == kCalibrationRequestWord) {
        SYS_logMsg("mapCalDiagSetting: calibration requests are not run by the diagnostics\n");
        s->calDiagRequest = 0;
    }
    s->calSubsystem = CALDIAG_TRANSLATE(kSubsystem, diag_calSubsystem, 604);
    s->calChannel = CALDIAG_TRANSLATE(kChannel, diag_calChannel, 652);
    // A key of 7 or more characters stops the task through the view's assertion.
    std::memset(s->testKey, 0, sizeof s->testKey);
    // The field was zeroed first, so a short key leaves nothing of a longer one behind: after
    // "ab12" the remaining bytes are all NUL.
    dbCheckPoint->getString(diag_testKey, s->testKey, kTestKeyBytes, dbErrorAssert, "");
    s->diagLevel = CALDIAG_TRANSLATE(kLevel, diag_level, 676);
    // The four selectors are plain numbers and go down untranslated.
    s->selSubsys = dbCheckPoint->getLong(diag_selectSubsystem, dbErrorAssert, 0);
    s->selArea = dbCheckPoint->getLong(diag_selectArea, dbErrorAssert, 0);
    s->selTest = dbCheckPoint->getLong(diag_selectTest, dbErrorAssert, 0);
    s->selLast = dbCheckPoint->getLong(diag_selectLast, dbErrorAssert, 0);
    s->clearFailures = CALDIAG_TRANSLATE(kSwitch, diag_failuresClear, 722);
    s->loop = CALDIAG_TRANSLATE(kSwitch, diag_controlLoop, 741);
    s->halt = CALDIAG_TRANSLATE(kSwitch, diag_controlHalt, 760);
    s->guardband = CALDIAG_TRANSLATE(kSwitch, diag_controlGuardBand, 779);
    s->debug = CALDIAG_TRANSLATE(kSwitch, diag_controlDebug, 798);
    s->rsi = CALDIAG_TRANSLATE(kSwitch, diag_controlRSI, 817);
    // User mode gives 1; factory and field service mode both give 0.
    s->puMode = CALDIAG_TRANSLATE(kPuMode, diag_puMode, 839);
    s->puCount = dbCheckPoint->getLong(diag_puCount, dbErrorAssert, 0);
    // The copies before the flag: the power-up diagnostics read them once it is set.
    map_puMode.store(s->puMode, std::memory_order_relaxed);
    map_puCount.store(s->puCount, std::memory_order_relaxed);
    // The release store makes the two relaxed stores above visible to a task that reads true with
    // acquire order. It is repeated on every mapping; only the init sets the flag back to false.
    calDiagSetting_firstDownmapOccured.store(true, std::memory_order_release);
}
