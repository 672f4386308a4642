#include "remote/commands/save_recall_actions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "paramdb/values/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "remote/commands/saveRecall_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

using namespace saveRecallIds;

constexpr int32_t kEventSlotError = 222;
constexpr int32_t kEventFileNameError = 257;
constexpr int32_t kEventWaveformInvalid = 2241;
constexpr const char* kSlotText = "Setup Slot selection must be between 1 and 10";
constexpr const char* kRecallSlotText = "Setup Slot selection must be between 0 (Factory) and 10";

// One more than the characters a file-name setting keeps.
constexpr size_t kPathBytes = kGpibStringMaxChars + 1;

constexpr uint32_t kSlots[10] = {SETUP1, SETUP2, SETUP3, SETUP4, SETUP5, SETUP6, SETUP7, SETUP8, SETUP9, SETUP10};
// Waveform index order: CH1..CH4, MATH1..MATH4, REF1..REF4.
constexpr uint32_t kWaveforms[12] = {WFMch1,   WFMch2,   WFMch3,   WFMch4,  WFMmath1, WFMmath2,
                                     WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3,  WFMref4};
constexpr const char* kRefFiles[4] = {"CVX_REF1.WFM", "CVX_REF2.WFM", "CVX_REF3.WFM", "CVX_REF4.WFM"};

constexpr uint32_t kModeOff = 0x00264004;   // saveRecallWfm_mode OFF
// How long a waveform save or recall waits for the executor to end it.
constexpr int32_t kOperationWaitTicks = 1000;

// A save or recall stays this command's until the executor has ended it (the
// mode back at OFF): the next command sees its result, and a later save or
// recall cannot replace the source and destination of one still being written.
// Waited for before one starts too: an operation the settings started (showing a
// reference activates it) ends by setting the mode to OFF, which would end the
// save or recall that replaced it, leaving its read of the source held for ever
// and the source's acquisitions waiting for it.
void waitForWaveformOperation()
{
    for (int32_t waited = 0;
         waited < kOperationWaitTicks && static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_mode, -1)) != kModeOff;
         ++waited)
        SYS_taskDelay(1);
}

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// A slot number: the NRf rounded, or -1 when it is no whole number in range of an int.
int slotOf(NrfDTO* number)
{
    double value = 0.0;
    number->getDoubleValue(value);
    if (!std::isfinite(value) || value < -1.0 || value > 1000.0)
        return -1;
    return static_cast<int>(std::lround(value));
}

// The text of a string argument, cut at its received length.
std::string textOf(DTO* argument)
{
    StringBufDTO* text = argument->asStringBufDTO();
    SYS_ASSERT(text != nullptr);
    int length = 0;
    const char* bytes = text->value(length);
    return std::string(bytes != nullptr ? bytes : "", bytes != nullptr && length > 0 ? static_cast<size_t>(length) : 0);
}

const char* extensionOf(uint32_t fileFormat)
{
    if (fileFormat == FILEmathcad || fileFormat == FILEmatlab)
        return ".dat";
    if (fileFormat == FILEspreadCSV)
        return ".csv";
    if (fileFormat == FILEspreadTXT)
        return ".txt";
    return ".wfm";
}

// Holds a file name in the batch; false (257 in status, nothing held) when the path is refused.
bool holdPath(uint32_t parameter, const std::string& name, const char* directory, bool addExtension,
              GenericDriverSrun* driver, ParseStatusSrun& status)
{
    const uint32_t format = addExtension ? dbCheckPoint->getEnum(saveRecallWfm_fileFormat, dbErrorLog, 0) : 0;
    char path[kPathBytes];
    if (!saveRecallPath(name.data(), name.size(), directory, addExtension, format, path, sizeof path)) {
        status.setError(kEventFileNameError, nullptr, nullptr);
        return false;
    }
    StringBufDTO value(path, static_cast<int>(std::strlen(path)));
    gpibSet(parameter, &value, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    return true;
}

// REF1..REF4 of a keyword argument: 0..3, or -1.
int referenceOf(EnumDTO* keyword)
{
    static const char* const names[4] = {"REF1", "REF2", "REF3", "REF4"};
    for (int i = 0; i < 4; ++i)
        if (keyword->isMatch(names[i]))
            return i;
    return -1;
}

}  // namespace

bool saveRecallPath(const char* name, size_t length, const char* directory, bool addExtension, unsigned fileFormat,
                    char* out, size_t outSize)
{
    SYS_ASSERT(out != nullptr && outSize > 0);
    out[0] = '\0';
    // A NUL inside the name would name another file than the one received.
    const std::string text(name, length);
    if (text.find('\0') != std::string::npos)
        return false;
    const size_t room = outSize < kPathBytes ? outSize : kPathBytes;
    if (gpibFormatFilePath(text.c_str(), directory, out, room) != 0)
        return false;
    if (addExtension && std::strchr(out, '.') == nullptr) {
        const char* extension = extensionOf(fileFormat);
        if (std::strlen(out) + std::strlen(extension) + 1 > room) {
            out[0] = '\0';
            return false;
        }
        std::strcat(out, extension);
    }
    return true;
}

void setupSave(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
               ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    uint32_t value = SETUPfile;
    if (NrfDTO* number = argument->asNrfDTO()) {
        const int slot = slotOf(number);
        if (slot < 1 || slot > 10) {
            status.setError(kEventSlotError, kSlotText, nullptr);
            return;
        }
        value = kSlots[slot - 1];
    } else if (!holdPath(setupMgr_filename, textOf(argument), kSetupDirectory, false, driver, status)) {
        return;
    }
    gpibSetNumber(setupMgr_save, value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void setupRecall(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                 ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    if (NrfDTO* number = argument->asNrfDTO()) {
        const int slot = slotOf(number);
        if (slot < 0 || slot > 10) {
            status.setError(kEventSlotError, kRecallSlotText, nullptr);
            return;
        }
        if (slot == 0)
            gpibSetNumber(setupMgr_factoryInit, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
        else
            gpibSetNumber(setupMgr_recall, kSlots[slot - 1], driver, -1, GpibTerminatingSet, GpibLookAhead);
    } else if (argument->asEnumDTO() != nullptr) {
        gpibSetNumber(setupMgr_factoryInit, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
    } else {
        if (!holdPath(setupMgr_filename, textOf(argument), kSetupDirectory, false, driver, status))
            return;
        gpibSetNumber(setupMgr_recall, SETUPfile, driver, -1, GpibTerminatingSet, GpibLookAhead);
    }
    status.setSuccess();
}

void setupDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                 ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    uint32_t value = ALL;
    if (NrfDTO* number = argument->asNrfDTO()) {
        const int slot = slotOf(number);
        if (slot < 1 || slot > 10) {
            status.setError(kEventSlotError, kSlotText, nullptr);
            return;
        }
        value = kSlots[slot - 1];
    }
    gpibSetNumber(setupMgr_delete, value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibSetupNameSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    StringBufDTO* name = argumentAt(arguments, 1)->asStringBufDTO();
    SYS_ASSERT(number != nullptr && name != nullptr);
    const int slot = slotOf(number);
    if (slot < 1 || slot > 10) {
        status.setError(kEventSlotError, kSlotText, nullptr);
        return;
    }
    gpibSet(setupMgr_setupLabels, name, driver, slot - 1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibSetupNameGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    const int slot = slotOf(number);
    if (slot < 1 || slot > 10) {
        status.setError(kEventSlotError, kSlotText, nullptr);
        return;
    }
    auto* answer = new StringBufDTO(256);
    answer->makeDynamic();
    gpibGet(setupMgr_setupLabels, answer, slot - 1);
    responses->add(answer, status);
}

void waveformSave(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                  ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* source = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(source != nullptr);
    int index = -1;
    for (int i = 0; i < 12 && index < 0; ++i) {
        static const char* const names[12] = {"CH1",   "CH2",   "CH3",  "CH4",  "MATH1", "MATH2",
                                              "MATH3", "MATH4", "REF1", "REF2", "REF3",  "REF4"};
        if (source->isMatch(names[i]))
            index = i;
    }
    SYS_ASSERT(index >= 0);
    if (dbCheckPoint->getShortAt(wfmMgr_activationState, static_cast<uint32_t>(index), dbErrorLog, 0) == 0) {
        status.setError(kEventWaveformInvalid, nullptr, nullptr);
        return;
    }
    DTO* destination = argumentAt(arguments, 1);
    EnumDTO* reference = destination->asEnumDTO();
    // The file's path is settled before anything is written, so a refused name leaves all as it was.
    char path[kPathBytes];
    if (reference == nullptr) {
        const std::string name = textOf(destination);
        const uint32_t format = dbCheckPoint->getEnum(saveRecallWfm_fileFormat, dbErrorLog, 0);
        if (!saveRecallPath(name.data(), name.size(), kWaveformDirectory, true, format, path, sizeof path)) {
            status.setError(kEventFileNameError, nullptr, nullptr);
            return;
        }
    }
    waitForWaveformOperation();
    gpibSetNumber(saveRecallWfm_IOdevice, WFMdisk, driver, -1, GpibTerminatingSet, GpibLookAhead);
    gpibSetNumber(saveRecallWfm_saveSource, kWaveforms[index], driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    if (reference == nullptr) {
        StringBufDTO file(path, static_cast<int>(std::strlen(path)));
        gpibSet(saveRecallWfm_filename, &file, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
        gpibSetNumber(saveRecallWfm_saveDestination, WFMfile, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
        gpibSetNumber(saveRecallWfm_exportFromUI, DBMSfalse, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    } else {
        const int ref = referenceOf(reference);
        SYS_ASSERT(ref >= 0);
        const std::string file = std::string(kWaveformDirectory) + kRefFiles[ref];
        StringBufDTO name(file.c_str(), static_cast<int>(file.size()));
        gpibSet(saveRecallWfm_filename, &name, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
        gpibSetNumber(saveRecallWfm_saveDestination, kWaveforms[8 + ref], driver, -1, GpibAddToBatch,
                      GpibNeverEndBatch);
    }
    gpibSetNumber(saveRecallWfm_mode, WFMsave, driver, -1, GpibTerminatingSet, GpibLookAhead);
    waitForWaveformOperation();
    status.setSuccess();
}

void waveformRecall(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* reference = argumentAt(arguments, 1)->asEnumDTO();
    SYS_ASSERT(reference != nullptr);
    const int ref = referenceOf(reference);
    SYS_ASSERT(ref >= 0);
    waitForWaveformOperation();
    if (!holdPath(saveRecallWfm_filename, textOf(argumentAt(arguments, 0)), kWaveformDirectory, false, driver,
                  status))
        return;
    gpibSetNumber(saveRecallWfm_saveSource, WFMfile, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetNumber(saveRecallWfm_saveDestination, kWaveforms[8 + ref], driver, -1, GpibAddToBatch,
                  GpibNeverEndBatch);
    gpibSetNumber(saveRecallWfm_mode, WFMrecall, driver, -1, GpibTerminatingSet, GpibLookAhead);
    waitForWaveformOperation();
    status.setSuccess();
}

void waveformDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* which = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(which != nullptr);
    const int ref = referenceOf(which);
    for (int i = 0; i < 4; ++i)
        if (ref < 0 || ref == i)
            gpibSetNumber(saveRecallWfm_deletionList, DBMStrue, driver, i, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}
