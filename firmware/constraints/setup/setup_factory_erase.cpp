// The factory set-up and the secure erase. The erase state runs START ->
// MVLSECURE1 -> MVLSECURE2 -> DONE within one transaction: each state change
// queues both erase constraints again, and each acts on the state it finds. The
// erase recalls the factory set-up twice (START, and DONE inside the store's
// erase); its kept values survive both.
#include <cstdlib>

#include "constraints/setup/setup_constraint_support.h"
#include "constraints/setup/setup_constraints.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace setupcons;

namespace {

// Every element overwritten with 'x' up to its parameter's maximum length.
void overwriteStrings(dbmsNString* strings, int count, uint32_t paramId)
{
    for (int k = 0; k < count; ++k) {
        int32_t maxLength = DbmsInterfaceLibPtr->dbmsGetStringMaxLen(paramId, k);
        if (maxLength > DBMS_NSTRING_MAX_CHARS - 1)
            maxLength = DBMS_NSTRING_MAX_CHARS - 1;
        strings[k].numChars = maxLength;
        for (int32_t i = 0; i < maxLength; ++i)
            strings[k].chars[i] = 'x';
    }
}

// The kept inputs (check-point values, read before the call) into their outputs and
// into the working area. A factory recall inside the call rewrites the store behind
// the outputs, whose write-back compares them only with what they held before the
// call: a kept value equal to that would be left at its factory value.
void restoreKeptValues(void** args)
{
    const uint32_t palette = *static_cast<const uint32_t*>(args[21]);
    *static_cast<uint32_t*>(args[7]) = palette;
    int32_t status =
        DbmsInterfaceLibPtr->dbmsSetCurrentValue(ISDB_DIRTY_ACCESS_WORD, kSelectedPaletteParam, &palette, -1);
    SYS_ASSERT(status == 0);
    for (int k = 0; k < 3; ++k) {
        double* kept = static_cast<double*>(args[8 + k]);
        const double* keptInput = static_cast<const double*>(args[22 + k]);
        for (int ch = 0; ch < kNumChannels; ++ch) {
            kept[ch] = keptInput[ch];
            status = DbmsInterfaceLibPtr->dbmsSetCurrentValue(ISDB_DIRTY_ACCESS_WORD, kRefVertParams[k],
                                                              &keptInput[ch], ch);
            SYS_ASSERT(status == 0);
        }
    }
}

}  // namespace

// args: notice count, notices, out command, out calibration state (CALinitialized),
// the input defaults group (args[4] to args[11]), force-set flag (the command).
int32_t setupFactoryInit(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 13);
    uint32_t* command = static_cast<uint32_t*>(args[2]);
    uint32_t* calState = static_cast<uint32_t*>(args[3]);
    int32_t* notify = static_cast<int32_t*>(args[12]);
    if (*command != kStart) {
        writeInputDefaults(args, 4);
        return 0x1001;
    }
    int32_t status = 0;
    int32_t result = DbmsInterfaceLibPtr->dbmsRecallFactoryFile(&status);
    int32_t code = result == 0 ? status : result;
    *calState = kCalInitialized;
    if (code == 0) {
        *command = kDone;
        *notify = -9;
        return 0x1000;
    }
    if (code == 1)
        return 1;
    reportError(errorOfFileCode(code));
    *command = kDone;
    return 0x100;
}

// args: notice count, notices, out state, out slot states[11], out slot labels[10],
// out trigger-level labels[3] and their floats[3], out kept enumerator, out three
// kept doubles per channel (three arrays), the input defaults group (args[11] to
// args[18]), in default trigger-level labels[3] and floats[3], in kept enumerator,
// in three kept doubles per channel, force-set flag (the state).
int32_t setupMvlSecure(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 26);
    uint32_t* state = static_cast<uint32_t*>(args[2]);
    uint32_t* slotStates = static_cast<uint32_t*>(args[3]);
    dbmsNString* labels = static_cast<dbmsNString*>(args[4]);
    dbmsNString* levelLabels = static_cast<dbmsNString*>(args[5]);
    float* levels = static_cast<float*>(args[6]);
    const dbmsNString* defaultLevelLabels = static_cast<const dbmsNString*>(args[19]);
    const float* defaultLevels = static_cast<const float*>(args[20]);
    int32_t* notify = static_cast<int32_t*>(args[25]);

    switch (*state) {
    case kStart: {
        int32_t status = 0;
        int32_t exitCode = DbmsInterfaceLibPtr->dbmsRecallFactoryFile(&status);
        SYS_ASSERT(exitCode == EXIT_SUCCESS);
        restoreKeptValues(args);
        return 0x1001;
    }
    case kMvlSecure1:
        *state = kMvlSecure2;
        overwriteStrings(levelLabels, kNumTrigLevelLabels, kTrigLevelLabelParam);
        overwriteStrings(labels, kNumLabels, kSetupLabelsParam);
        return 0;
    case kMvlSecure2:
        return 0;
    case kDone: {
        int32_t code = 0;
        // The erase recalls the factory set-up once more.
        DbmsInterfaceLibPtr->dbmsMvlsecureFiles(&code);
        restoreKeptValues(args);
        if (code == 1)
            return 1;
        if (code != 0) {
            reportError(errorOfFileCode(code));
            return 0x100;
        }
        *notify = -9;
        for (int slot = 0; slot < kNumSlots; ++slot)
            slotStates[slot] = kSetupFactory;
        for (int k = 0; k < kNumLabels; ++k)
            labels[k].fillWith("Factory");
        for (int k = 0; k < kNumTrigLevelLabels; ++k) {
            levelLabels[k] = defaultLevelLabels[k];
            levels[k] = defaultLevels[k];
        }
        writeInputDefaults(args, 11);
        return 0x1000;
    }
    default:
        SYS_ASSERT(0);
        return 1;
    }
}

// args: notice count, notices, out state, out enumerator per channel (the
// reference deletion flags), force-set flags per channel.
int32_t setupMvlSecure2(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    uint32_t* state = static_cast<uint32_t*>(args[2]);
    uint32_t* perChannel = static_cast<uint32_t*>(args[3]);
    int32_t* forceSet = static_cast<int32_t*>(args[4]);
    switch (*state) {
    case kStart:
        for (int ch = 0; ch < kNumChannels; ++ch) {
            perChannel[ch] = kTrue;
            forceSet[ch] = 1;
        }
        *state = kMvlSecure1;
        return 0;
    case kMvlSecure1:
    case kDone:
        return 0;
    case kMvlSecure2:
        *state = kDone;
        return 0;
    default:
        SYS_ASSERT(0);
        return 1;
    }
}
