#include "masks/mask_notifications.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "acquisition/horizontal/time_stamp.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/values/isdb_facade.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"
#include "vxfs.h"
#include "waveform/sr_wfm_save_recall.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

int32_t oldStrobeMode = 0;

namespace {

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t START = 0x002B4004u;
constexpr uint32_t ACQrun = 0x00660004u, ACQstop = 0x00664004u;
constexpr uint32_t AUXnegative = 0x00504004u;
constexpr uint32_t HARDCOPYmaskStart = 0x01564004u;
constexpr uint32_t FILEinternal = 0x00110004u, WFMgatingOff = 0x00ED4004u;
constexpr uint32_t MASKpolarityBoth = 0x00CD8004u, MASKpolarityNegative = 0x00CDC004u,
                   MASKpolarityPositive = 0x00CE0004u;
constexpr uint32_t MASKviolation = 0x013E0004u;

constexpr uint32_t acqMgr_runStop = 0x00938070u;
constexpr uint32_t bellMgr_ringBell = 0x019F4070u;
constexpr uint32_t hardcopyMgr_toggle = 0x0171C170u;
constexpr uint32_t maskCount_testState = 0x01814070u;
constexpr uint32_t maskCount_testStatus = 0x018180F0u;
constexpr uint32_t mask_selection = 0x0179C2F0u;
constexpr uint32_t realDateTime_currentLocalTime = 0x014C8054u;
constexpr uint32_t realDateTime_timeZone = 0x0127C050u;

constexpr int32_t STROBE_HIGH = 0, STROBE_LOW = 1;
constexpr int32_t SOURCE_SOFT = 4;
constexpr uint32_t kSrqErrorFailure = 61, kSrqErrorCompletion = 60;
constexpr size_t kNameBytes = 128;
// Directory, a name of at most 13 characters and a 4-character extension fit the
// 128-byte path with its terminator.
constexpr size_t kLongestDirectory = 110;
constexpr int kSegments = 16;
constexpr uint64_t kLongWidthLimit = 1000000000ull;

int32_t dbLocalTime()
{
    return dbCheckPoint != nullptr ? dbCheckPoint->getLong(realDateTime_currentLocalTime, dbErrorSilent, 0) : 0;
}
int16_t dbTimeZone() { return dbDirty != nullptr ? dbDirty->getShort(realDateTime_timeZone, dbErrorSilent, 0) : 0; }
uint32_t dbMaskSelection()
{
    return dbCheckPoint != nullptr ? dbCheckPoint->getEnum(mask_selection, dbErrorSilent, 0) : 0;
}
void dbFullName(uint32_t value, char* out)
{
    out[0] = '\0';
    unsigned char name[DBMS_NSTRING_MAX_CHARS + 1] = {};
    if (DbmsInterfaceLibPtr == nullptr || DbmsInterfaceLibPtr->dbmsGetFullName(0, value, name) != 0)
        return;
    // The definition's names are shorter than the report's buffer.
    const size_t length = std::min(std::strlen(reinterpret_cast<const char*>(name)), kNameBytes - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}
void remoteError(uint32_t number) { gpibErrorToReport(nullptr, number, 0, 0, 0); }
uint32_t diskSave(WfmFacade* wfm, const char* path, uint32_t wfmEnum)
{
    double gateStart = 0.0, gateEnd = 0.0;
    uint32_t gating = WFMgatingOff;
    return saveWaveformToDisk(wfm, path, wfmEnum, &gateStart, &gateEnd, &gating, FILEinternal, 0, 500);
}

void displayReportInputs(MaskReportInputs* in)
{
    in->source = static_cast<uint32_t>(dsyMaskSource(ptrMask));
    in->autofitMode = static_cast<uint32_t>(dsyMaskAutofitMode(ptrMask));
    in->marginMode = static_cast<uint32_t>(dsyMarginMode(ptrMask));
    in->marginPercent = dsyMarginPercent(ptrMask);
    for (int s = 0; s < kSegments; ++s) {
        in->vertices[s] = dsyGetSegmentVertexCount(ptrMask, static_cast<unsigned short>(s));
        in->segmentHits[s] = dsyMaskCountSegmentHits(s);
    }
    in->totalHits = dsyMaskCountTotalHits();
}

constexpr MaskNotifyServices kDefaults = {displayReportInputs, dbLocalTime, dbTimeZone, dbMaskSelection, dbFullName, remoteError,
                                          diskSave};

void writeStrobe(int32_t level) { raxWrite(iicRegister(IIC_AuxStrobe), 0, 0, level, nullptr); }

// A count in its column: a plain integer below a billion, else exponent form.
void printCount(FILE* f, const char* narrow, const char* wide, uint64_t count)
{
    if (count < kLongWidthLimit)
        std::fprintf(f, narrow, static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(count))));
    else
        std::fprintf(f, wide, static_cast<double>(count));
}

long low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

MaskNotifyServices maskNotifyServices = kDefaults;
void maskNotifyServicesDefaults() { maskNotifyServices = kDefaults; }

void maskTest_publishOne(uint32_t id, uint32_t value)
{
    MapperUpDataSender* sender = UpMapperQueues[UPQ_IMMEDIATE];
    if (sender == nullptr)
        return;
    sender->lock(1);
    sender->sendLong(id, static_cast<int32_t>(value));
    sender->sendEot();
    sender->unlock(1);
}

void maskTest_ringBell() { maskTest_publishOne(bellMgr_ringBell, START); }
void maskTest_stopAcquisitions() { maskTest_publishOne(acqMgr_runStop, ACQstop); }
void maskTest_resumeAcquisitions() { maskTest_publishOne(acqMgr_runStop, ACQrun); }
void maskTest_TurnOffTest() { maskTest_publishOne(maskCount_testState, OFF); }

void makeAuxOutPulsePositive()
{
    writeStrobe(STROBE_HIGH);
    writeStrobe(STROBE_LOW);
}

void makeAuxOutPulseNegative()
{
    writeStrobe(STROBE_LOW);
    writeStrobe(STROBE_HIGH);
}

void maskTest_sendAuxSignal()
{
    if (ExecMaskTestMode.auxPolarity == AUXnegative)
        makeAuxOutPulseNegative();
    else
        makeAuxOutPulsePositive();
}

void repetitiveAuxOutPulse(intptr_t n)
{
    for (intptr_t i = 0; i < n; ++i)
        makeAuxOutPulsePositive();
}

void pelnorSoftStrobe(bool on)
{
    if (on) {
        oldStrobeMode = raxRead(iicRegister(IIC_AuxSource), 0, 0);
        raxWrite(iicRegister(IIC_AuxSource), 0, 0, SOURCE_SOFT, nullptr);
    } else {
        raxWrite(iicRegister(IIC_AuxSource), 0, 0, oldStrobeMode, nullptr);
    }
}

void maskTest_sendSRQ(int kind)
{
    SYS_ASSERT(kind == 100 || kind == 200);
    maskNotifyServices.reportError(kind == 100 ? kSrqErrorFailure : kSrqErrorCompletion);
}

int32_t maskTest_formUniqueFilename(char* out, int32_t when, const char* dir, const char* ext)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    out[0] = '\0';
    if (std::strlen(dir) > kLongestDirectory)
        return when;
    const time_t t = when;
    struct tm fields = {};
    char text[32] = {};
    if (localtime_r(&t, &fields) == nullptr || asctime_r(&fields, text) == nullptr)
        return when;
    char weekday[8] = {}, month[8] = {}, day[8] = {}, clock[16] = {}, year[16] = {};
    if (std::sscanf(text, "%7s %7s %7s %15s %15s", weekday, month, day, clock, year) != 5)
        return when;
    int monthNumber = 0;
    for (int m = 0; m < 12; ++m)
        if (std::strcmp(month, months[m]) == 0)
            monthNumber = m + 1;
    char hours[3] = {}, minutes[3] = {}, seconds[3] = {};
    std::sscanf(clock, "%2[0-9]:%2[0-9]:%2[0-9]", hours, minutes, seconds);
    const size_t yearLength = std::strlen(year);
    const char* twoDigitYear = yearLength >= 2 ? year + yearLength - 2 : year;
    std::snprintf(out, kNameBytes, "%s%s%02d%s_%s%s%s%s", dir, twoDigitYear, monthNumber, day, hours, minutes,
                  seconds, ext);
    return when;
}

void maskTest_saveTimeStamp(const TimeStamp* ts, const char* path)
{
    FILE* f = vxfsFopen(path, "w");
    if (f == nullptr) {
        std::printf("ERROR: Can't open the file %s\n", path);
        return;
    }
    MaskReportInputs in = {};
    maskNotifyServices.reportInputs(&in);
    char source[kNameBytes], standard[kNameBytes], when[64] = {};
    maskNotifyServices.fullName(in.source, source);
    maskNotifyServices.fullName(maskNotifyServices.maskSelection(), standard);
    convertTimeStampAbsToASCII(when, ts, 3);
    const MaskTestMode& m = ExecMaskTestMode;
    const MaskTestData& d = theMaskTestData;

    std::fprintf(f, "Mask test failed on %s for std %s.\r\n\r\n", source, standard);
    std::fprintf(f, "%s\r\n", when);
    std::fprintf(f, "Waveforms tested: %ld out of %ld\r\n",
                 static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(d.cleanAcquisitions) +
                                                        static_cast<uint32_t>(d.failures))),
                 static_cast<long>(static_cast<int32_t>(m.wfmsPerTest)));
    std::fprintf(f, "Source     Status       Total Hits       Failed Wfms\r\n");
    const uint64_t total = in.totalHits;
    if (total < kLongWidthLimit)
        std::fprintf(f, " %s      Failed      %9ld       %9ld\r\n", source, low32(total), low32(d.failures));
    else
        std::fprintf(f, " %s      Failed      %9.3e       %9ld\r\n", source, static_cast<double>(total),
                     low32(d.failures));

    std::fprintf(f, "\r\nHits per segment\r\n");
    std::fprintf(f, "Source ");
    for (int s = 0; s < kSegments; ++s)
        if (in.vertices[s] > 0)
            std::fprintf(f, s < 9 ? "   Seg%ld   " : "   Seg%ld  ", static_cast<long>(s + 1));
    std::fprintf(f, "\r\n%s", source);
    for (int s = 0; s < kSegments; ++s)
        if (in.vertices[s] > 0)
            printCount(f, " %9ld", " %9.3e", in.segmentHits[s]);
    std::fprintf(f, "\r\n");

    std::fprintf(f, "\r\nTest Parameters\r\n");
    std::fprintf(f, "Mask Polarity   Mask Autofit   Mask Margin Mode           Test Delay\r\n");
    if (m.polarityOption == MASKpolarityPositive)
        std::fprintf(f, "  Positive    ");
    else if (m.polarityOption == MASKpolarityNegative)
        std::fprintf(f, "  Negative    ");
    else if (m.polarityOption == MASKpolarityBoth)
        std::fprintf(f, "  Both        ");
    std::fprintf(f, in.autofitMode == OFF ? "      OFF      "
                                                                              : "      ON       ");
    if (in.marginMode == OFF) {
        std::fprintf(f, "        OFF                ");
    } else {
        const double percent = in.marginPercent;
        std::fprintf(f, percent < 0.0 ? "  ON, %g%% (more tolerence) " : "  ON, +%g%% (less tolerence) ", percent);
    }
    std::fprintf(f, "    %gs \r\n", static_cast<double>(m.pretestDelay));
    std::fclose(f);
}

uint32_t maskTest_saveWaveform(WfmFacade* wfm, const char* path)
{
    const uint32_t wfmEnum = slotIdToDbWfmEnum(wfm->getWfmSetSlotID());
    return maskNotifyServices.saveWaveform(wfm, path, wfmEnum);
}

void maskTest_doHardCopy()
{
    maskTest_stopAcquisitions();
    maskTest_publishOne(hardcopyMgr_toggle, HARDCOPYmaskStart);
    // Only acquisitions this stop interrupted are resumed after the copy.
    if (ExecMaskTestMode.stopOnFailure == OFF && ExecMaskTestMode.acqRunStop != ACQstop)
        theMaskTestData.resumeAfterHardCopy = 1;
}

void maskTest_hardCopyDone()
{
    if (theMaskTestData.resumeAfterHardCopy == 0)
        return;
    theMaskTestData.resumeAfterHardCopy = 0;
    maskTest_resumeAcquisitions();
}

namespace {

// The path of this failure's file, or null when the directory leaves no room.
const char* failurePath(char* buffer, int32_t now, const char* ext)
{
    maskTest_formUniqueFilename(buffer, now, ExecMaskTestMode.saveDirectory, ext);
    if (buffer[0] != '\0')
        return buffer;
    std::printf("ERROR: mask test save directory longer than %d characters, no %s file: %s\n",
                static_cast<int>(kLongestDirectory), ext, ExecMaskTestMode.saveDirectory);
    return nullptr;
}

}  // namespace

void maskTest_violationThresholdExceeded(WfmFacade* wfm)
{
    const MaskTestMode& m = ExecMaskTestMode;
    const int32_t now = maskNotifyServices.localTime();
    if (m.stopOnFailure == ON && m.stopOnViolation != ON)
        maskTest_stopAcquisitions();
    if (m.stopOnViolation == ON)
        maskTest_publishOne(maskCount_testStatus, MASKviolation);
    if (m.auxOnFailure == ON)
        maskTest_sendAuxSignal();
    if (m.srqOnFailure == ON)
        maskTest_sendSRQ(100);
    if (m.bellOnFailure == ON)
        maskTest_ringBell();
    auto reportName = std::make_unique<char[]>(kNameBytes);
    auto waveformName = std::make_unique<char[]>(kNameBytes);
    if (m.logDateTimeOnFailure == ON) {
        const double fraction = wfm != nullptr ? wfm->getTimeStampFractionalSeconds(0, 0) : std::nan("");
        TimeStamp stamp = {now, 0.0};
        if (!std::isnan(fraction)) {
            const TimeStamp gmt = {wfm->getTimeStampGmtSeconds(0, 0), fraction};
            calcTtimeStampGmtToLocal(&gmt, &stamp, -60 * static_cast<int32_t>(maskNotifyServices.timeZone()));
        }
        if (const char* path = failurePath(reportName.get(), now, ".txt"))
            maskTest_saveTimeStamp(&stamp, path);
    }
    if (m.saveWfmOnFailure == ON && wfm != nullptr) {
        if (const char* path = failurePath(waveformName.get(), now, ".wfm"))
            maskTest_saveWaveform(wfm, path);
    }
    if (m.hardcopyOnFailure == ON)
        maskTest_doHardCopy();
}

void maskTest_notifyCompletion()
{
    const MaskTestMode& m = ExecMaskTestMode;
    if (m.bellOnCompletion == ON)
        maskTest_ringBell();
    if (m.auxOnCompletion == ON)
        maskTest_sendAuxSignal();
    if (m.srqOnCompletion == ON)
        maskTest_sendSRQ(200);
}

void maskTest_setNotificationsOnFailure(intptr_t bits)
{
    MaskTestMode& m = ExecMaskTestMode;
    uint32_t* const enables[] = {&m.bellOnFailure,        &m.auxOnFailure,     &m.srqOnFailure,
                                 &m.logDateTimeOnFailure, &m.saveWfmOnFailure, &m.stopOnFailure,
                                 &m.hardcopyOnFailure};
    constexpr uint32_t masks[] = {0x1000000, 0x100000, 0x10000, 0x1000, 0x100, 0x10, 0x1};
    const auto value = static_cast<uint32_t>(bits);
    if (value == 0) {
        std::printf("USAGE: maskTest_setNotificationsOnFailure ( long )\n");
        std::printf("   ring bell\t\t0x%x\n", masks[0]);
        std::printf("   send AUX out\t\t0x%x\n", masks[1]);
        std::printf("   send SRQ\t\t\t0x%x\n", masks[2]);
        std::printf("   save time stamp  0x%x\n", masks[3]);
        std::printf("   save waveform\t0x%x\n", masks[4]);
        std::printf("   stop acqs\t\t0x%x\n", masks[5]);
        std::printf("   hardcopy \t\t0x%x\n", masks[6]);
        std::printf("   NOTIF OFF\t\t0xffffffff\n");
        std::printf("\n\n");
        std::fflush(stdout);
        return;
    }
    for (size_t i = 0; i < sizeof masks / sizeof masks[0]; ++i) {
        if (value == 0xFFFFFFFFu)
            *enables[i] = OFF;
        else if ((value & masks[i]) != 0)
            *enables[i] = ON;
    }
}

SHELL_FUNC(maskTest_setNotificationsOnFailure);
SHELL_FUNC(repetitiveAuxOutPulse);
SHELL_FUNC(pelnorSoftStrobe);
