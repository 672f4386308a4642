#include "constraints/ref_wfm/ref_wfm_constraints.h"

#include <cstdio>
#include <cstring>

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_header.h"

namespace {

constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
constexpr uint32_t refMgr_acqMode = 0x01C00070;
constexpr uint32_t refMgr_acqType = 0x00AE0070;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t WFMdefined = 0x00670004;
constexpr uint32_t WFMundefined = 0x00774004;
constexpr uint32_t WFMref1 = 0x004A0004;
constexpr uint32_t kRefEnumStep = 0x4000;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t ACQzvh = 0x004E4004;
constexpr int32_t kFirstRefWaveform = 8;
constexpr uint32_t kErrFileNotFound = 49;   // "File or directory name not found"
constexpr uint32_t kErrMediaCorrupt = 43;   // "Media is corrupt"
constexpr int32_t kConditionReported = 0x100;

void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

// Replaces the 32-byte label at its offset and moves the file's checksum by the
// difference of the two labels' byte sums; false on any seek, read or write fault.
bool rewriteLabel(FILE* file, const char* label)
{
    uint8_t oldLabel[srWfmLabelBytes];
    uint8_t newLabel[srWfmLabelBytes] = {};
    std::memcpy(newLabel, label, srWfmLabelBytes);
    uint32_t oldSum[2] = {}, newSum[2] = {};
    if (std::fseek(file, srWfmNumBytesToWfmLabel(), SEEK_SET) != 0 ||
        freadCsumByte(oldLabel, 1, sizeof oldLabel, file, oldSum, 0) != sizeof oldLabel ||
        std::fseek(file, srWfmNumBytesToWfmLabel(), SEEK_SET) != 0 ||
        fwriteCsumByte(newLabel, 1, sizeof newLabel, file, newSum, 0) != sizeof newLabel)
        return false;
    // The checksum: the last 8 bytes, big-endian.
    uint8_t raw[8];
    if (std::fseek(file, -8, SEEK_END) != 0 || std::fread(raw, 1, sizeof raw, file) != sizeof raw)
        return false;
    if (std::ftell(file) < srWfmNumBytesToWfmLabel() + static_cast<long>(srWfmLabelBytes) + 8)
        return false;   // the label would overlap the checksum
    uint64_t checksum = 0;
    for (uint8_t b : raw)
        checksum = (checksum << 8) | b;
    checksum += srCsumValue(newSum) - srCsumValue(oldSum);
    for (int i = 7; i >= 0; --i) {
        raw[i] = static_cast<uint8_t>(checksum);
        checksum >>= 8;
    }
    return std::fseek(file, -8, SEEK_END) == 0 && std::fwrite(raw, 1, sizeof raw, file) == sizeof raw;
}

}  // namespace

// args: notices; in waveform labels (12); in reference states (4); in short array
// (not used).
int32_t refMgrUpdateRefWaveformLabel(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    const auto* labels = static_cast<const dbmsNString*>(args[2]);
    const auto* states = static_cast<const uint32_t*>(args[3]);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = cfNotices(args)[i].elem;
        const int32_t r = e - kFirstRefWaveform;
        if (r < 0 || r > 3 || states[r] != WFMdefined)
            continue;
        char path[64];
        srWfmRefFilePath(r + 1, path, sizeof path);
        FILE* file = vxfsFopen(path, "r+b");
        if (file == nullptr) {
            if (dbDirty->getEnum(saveRecallWfm_mode, dbErrorAssert, 0) != OFF)
                return 0;
            reportError(kErrFileNotFound);
            return kConditionReported;
        }
        char label[srWfmLabelBytes] = {};
        std::memcpy(label, labels[e].chars, srWfmLabelBytes);
        const bool ok = rewriteLabel(file, label);
        if (std::fclose(file) != 0 || !ok) {
            reportError(kErrMediaCorrupt);
            return kConditionReported;
        }
    }
    return 0;
}

// args: out long view size of the element read; in long record length per
// reference (4); in long sample density per reference (4).
int32_t refMgrViewSizeGetPsd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 3);
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    if (e < 0 || e > 3)
        return 1;
    const auto elem = static_cast<uint32_t>(e);
    const int32_t length = static_cast<const int32_t*>(args[1])[e];
    const int32_t density = static_cast<const int32_t*>(args[2])[e];
    int32_t* out = static_cast<int32_t*>(args[0]);
    if (density != 0 && dbDirty->getEnumAt(refMgr_acqMode, elem, dbErrorAssert, 0) != DIGwfmDB &&
        dbDirty->getEnumAt(refMgr_acqType, elem, dbErrorAssert, 0) != ACQzvh)
        *out = (length / density) / 50;
    else
        *out = 10;
    return 0;
}

// args: notices; in/out reference states (4); the 23 reference header arrays
// (RefWfmHeader order) and the further recalled settings (RefExtraArgs order) the
// reader fills.
int32_t refMgrLoadRefHeaders(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 3 + kRefHeaderFields + kRefExtraFields);
    if (!RecallInProgress)
        return 0;
    auto* states = static_cast<uint32_t*>(args[2]);
    const RefHeaderArgs header = RefHeaderArgs::fromArgs(args, 3);
    const RefExtraArgs extra = RefExtraArgs::fromArgs(args, 3 + kRefHeaderFields);
    for (int32_t r = 0; r < 4; ++r) {
        if (states[r] != WFMdefined)
            continue;
        char path[64];
        srWfmRefFilePath(r + 1, path, sizeof path);
        if (saveRecallWfmSetDbParamsFromFile(header, nullptr, WFMref1 + static_cast<uint32_t>(r) * kRefEnumStep,
                                             path, &extra) != 0) {
            // The reader has reported why; the user's file is kept aside, not removed.
            srWfmSetAsideUnreadableRefFile(r + 1);
            states[r] = WFMundefined;
        }
    }
    return 0;
}
