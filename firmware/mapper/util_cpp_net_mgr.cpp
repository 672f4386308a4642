// The utility block's side of the bridge: the records its calibration,
// diagnostics and waveform save/recall executors read, and its phases.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "diagnostics/diag_rtl_hookups.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

// Never destroyed; the block's init constructs them again in place.
UtilCppNetMgr& TheUtilCppNetMgr = *new UtilCppNetMgr();
// The receiving side's list: it holds the records the executors read, while UtilMapperRtlDataList,
// passed on in hookupCppNetMgr, belongs to the mapper's side.
NetMgrRtlDataList& TheUtilRtlDataList = *new NetMgrRtlDataList();

// Both stay null until rtlCalDiagInit has run; printCalDiagValues takes null as the sign that the
// block is not initialised.
CalDiagDiagModeSetting* MappedCalDiagDiagModeSetting = nullptr;
CalDiagSetting* MappedCalDiagSetting = nullptr;
void* pSaveWfmStruct = nullptr;
void* psrWfmReadDoneStruct = nullptr;
void* psrWfmWriteDoneStruct = nullptr;
void* psrDeleteRef = nullptr;
void* pRefUpdateStruct = nullptr;

namespace {

// The numbers equal the item identifiers of the two map layers (kDiagModeItem, kCalDiagItem,
// kSaveWfmItem, kRefUpdateItem). They are written out on both sides, so a change here needs the
// same change there, or a sent element finds no record.
constexpr int32_t kDiagModeId = 0x400000;
constexpr int32_t kCalDiagId = 0x400001;
constexpr int32_t kSaveWfmId = 0x200000;
constexpr int32_t kRefUpdateId = 0x300000;
constexpr int kReferences = 4;

// The NetMgrRtlData is made with new and handed to the list by reference; nothing here deletes it,
// nor the record, so both must last as long as the list does.
void* addReceiver(int32_t id, int32_t size, void* record)
{
    TheUtilRtlDataList.addRtlData(*new NetMgrRtlData(id, record, size));
    return record;
}

// The memory comes from malloc and is not filled, so its content means nothing until the first
// element with this identifier has been received.
void* addUnsetReceiver(int32_t id, int32_t size)
{
    void* record = std::malloc(static_cast<size_t>(size));
    SYS_ASSERT(record != nullptr);
    return addReceiver(id, size, record);
}

}  // namespace

UtilCppNetMgr::~UtilCppNetMgr() = default;

// Needs utilCppNetMgrInit first: the init constructs the manager again, and a hookup made before
// it would be lost.
void UtilCppNetMgr::hookupCppNetMgr()
{
    CppNetMgr::hookupCppNetMgr(&UtilMapperRtlDataList);
    setRtlDataList(&TheUtilRtlDataList);
}

// The identifier alone chooses the record, so an element reaches an executor only through an entry
// that addReceiver made for the same number.
void UtilCppNetMgr::handleDataElementSent(int32_t identifier, int32_t size, void* data)
{
    TheUtilRtlDataList.receiveData(identifier, size, data);
}

void setCalDiagDiagModeSettingToDefaultValues(CalDiagDiagModeSetting* setting) { setting->diagMode = 0; }

// The state before any request has arrived: no request, an empty key, and 1 for the four selectors
// and for clearing failures.
void setCalDiagSettingToDefaultValues(CalDiagSetting* setting)
{
    setting->calDiagRequest = 0;
    setting->calSubsystem = 0;
    setting->calChannel = 0;
    std::memset(setting->testKey, 0, sizeof setting->testKey);
    setting->diagLevel = 0;
    setting->selSubsys = 1;
    setting->selArea = 1;
    setting->selTest = 1;
    setting->selLast = 1;
    setting->clearFailures = 1;
    setting->loop = 0;
    setting->halt = 0;
    setting->guardband = 0;
    setting->debug = 0;
    setting->rsi = 0;
}

// Each record gets its defaults before it is added to the list, so a reader that comes before the
// first delivery finds "no request" and not stray memory. The event logger registration comes
// last, when both pointers are set.
void rtlCalDiagInit()
{
    MappedCalDiagDiagModeSetting = new CalDiagDiagModeSetting;
    setCalDiagDiagModeSettingToDefaultValues(MappedCalDiagDiagModeSetting);
    addReceiver(kDiagModeId, sizeof(CalDiagDiagModeSetting), MappedCalDiagDiagModeSetting);
    MappedCalDiagSetting = new CalDiagSetting;
    setCalDiagSettingToDefaultValues(MappedCalDiagSetting);
    addReceiver(kCalDiagId, sizeof(CalDiagSetting), MappedCalDiagSetting);
    diag1RegisterWithEventLogger();
}

void rtlSaveRecallWfmInit()
{
    // The sizes are given in bytes and must agree with the structures the save/recall map layer
    // sends. For example, 20 bytes hold a four-byte mode and four four-byte write-done words, and
    // 16 bytes hold one four-byte word for each of four references.
    pSaveWfmStruct = addUnsetReceiver(kSaveWfmId, 80);
    psrWfmReadDoneStruct = addUnsetReceiver(kSaveWfmId + 1, 4);
    psrWfmWriteDoneStruct = addUnsetReceiver(kSaveWfmId + 2, 20);
    psrDeleteRef = addUnsetReceiver(kSaveWfmId + 3, 16);
    for (int32_t ref = 0; ref < kReferences; ++ref)
        pRefUpdateStruct = addUnsetReceiver(kRefUpdateId + ref, 32);
}

// Constructing in place keeps the addresses, so references and pointers taken earlier still lead
// to the new objects.
UtilCppNetMgr* utilCppNetMgrInit(void* processId)
{
    new (&TheUtilCppNetMgr) UtilCppNetMgr();
    TheUtilCppNetMgr.initCppNetMgr(processId);
    // The list must be made anew before the two init functions below add their receivers; done
    // after them, it would drop every entry.
    new (&TheUtilRtlDataList) NetMgrRtlDataList();
    TheUtilCppNetMgr.setRtlDataList(&TheUtilRtlDataList);
    rtlCalDiagInit();
    rtlSaveRecallWfmInit();
    return &TheUtilCppNetMgr;
}

void utilCppNetMgrHookup() { TheUtilCppNetMgr.hookupCppNetMgr(); }

void utilCppNetMgrStartup() {}

void printCalDiagValues()
{
    const CalDiagDiagModeSetting* m = MappedCalDiagDiagModeSetting;
    const CalDiagSetting* s = MappedCalDiagSetting;
    if (m == nullptr || s == nullptr) {
        std::printf("printCalDiagValues: the utility block is not initialised\n");
        std::fflush(stdout);
        return;
    }
    // One byte more than the field and all zero, so the copy is terminated even when the key fills
    // testKey to its last byte.
    char key[sizeof s->testKey + 1] = {};
    std::memcpy(key, s->testKey, sizeof s->testKey);
    std::printf("diagMode       = %d\n", m->diagMode);
    std::printf("calDiagRequest = %d\n", s->calDiagRequest);
    std::printf("calSubsystem   = %d\n", s->calSubsystem);
    std::printf("calChannel     = %d\n", s->calChannel);
    std::printf("testKey        = %s\n", key);
    std::printf("diagLevel      = %d\n", s->diagLevel);
    std::printf("selSubsys      = %d\n", s->selSubsys);
    std::printf("selArea        = %d\n", s->selArea);
    std::printf("selTest        = %d\n", s->selTest);
    std::printf("selLast        = %d\n", s->selLast);
    std::printf("clearFailures  = %d\n", s->clearFailures);
    std::printf("loop           = %d\n", s->loop);
    std::printf("halt           = %d\n", s->halt);
    std::printf("guardband      = %d\n", s->guardband);
    std::printf("debug          = %d\n", s->debug);
    std::printf("rsi            = %d\n", s->rsi);
    std::fflush(stdout);
}

SHELL_FUNC(printCalDiagValues);
