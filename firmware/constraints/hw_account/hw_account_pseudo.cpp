/*
 * Answers parameter reads from the global hwAccount record and from the firmware's version texts.
 * A numeric get hands its field to copyField, which writes it to args[0] in the field's own type;
 * a text get prepares a C string and hands it to copyText. Both helpers return 1 and write nothing
 * when no output is bound, and 0 otherwise. Values are fetched at the call and not kept, so the
 * gets need no order among themselves. initVertLUT is different: it reads no record and sets flags
 * through its later arguments.
 */
#include "constraints/hw_account/hw_account_pseudo.h"

#include <cstdio>
#include <cstring>

#include "paramdb/dbms_records.h"
#include "platform/firmware_version.h"
#include "platform/hw_account.h"

namespace {

// The definition binds the output; a get record without one cannot be evaluated.
template <typename T>
int32_t copyField(int32_t argCount, void** args, T field)
{
    // The count is tested first, so a call with 0 arguments and a null args returns 1 without
    // touching the array.
    if (argCount < 1 || args[0] == nullptr)
        return 1;
    *static_cast<T*>(args[0]) = field;
    return 0;
}

int32_t copyText(int32_t argCount, void** args, const char* text)
{
    // The same guard as in copyField, needed here because the output is a dbmsNString and is
    // filled through its own method.
    if (argCount < 1 || args[0] == nullptr)
        return 1;
    static_cast<dbmsNString*>(args[0])->fillWith(text);
    return 0;
}

// Stamp of the build that the embedded version text names.
const char kBuildStamp[] = "06/06/2003 20:32:34 GMT";

}  // namespace

int32_t hwAccountCpu_timerIntervalGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Cpu_timerInterval);
}

int32_t hwAccountAcq_nvMemSizeGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_nvMemSize);
}

int32_t hwAccountAcq_memActualGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_memActual);
}

int32_t hwAccountCpu_memActualGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Cpu_memActual);
}

int32_t hwAccountDsy_ASICRevisionGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Dsy_ASICRevision);
}

int32_t hwAccountAcq_procVersionGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_procVersion);
}

int32_t hwAccountAcq_boardIDGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_boardID);
}

int32_t hwAccountAcq_bandwidthGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_bandwidth);
}

int32_t hwAccountAcq_sampleRateGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_sampleRate);
}

int32_t hwAccountSystemWfmMemSizeGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.systemWfmMemSize);
}

int32_t hwAccountAcq_DemuxASICRevGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_demuxASICRevision);
}

int32_t hwAccountPAI_ASICRevisionGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.PAI_ASICRevision);
}

int32_t hwAccountAcq_numChannelsGet(int32_t argCount, void** args)
{
    // A 16-bit field: copyField takes its type from the field, so just two bytes are written.
    // Changing a field's type in the record changes the width of the write, and the parameter's
    // type must follow.
    return copyField(argCount, args, hwAccount.Acq_numChannels);
}

int32_t hwAccountAcq_numDigitizersGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_numDigitizers);
}

int32_t hwAccountAcq_has1MOhmPathGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_has1MOhmPath);
}

int32_t hwAccountAcq_has50OhmPathGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Acq_has50OhmPath);
}

int32_t hwAccountCpuBoardIdGetPseudo(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Cpu_boardId);
}

int32_t hwAccountCpuBoardIdOptGetPsd(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Cpu_boardIdOpt);
}

int32_t hwAccountScope_allowsExtRefGet(int32_t argCount, void** args)
{
    return copyField(argCount, args, hwAccount.Scope_allowsExtRef);
}

int32_t hwAccountCpu_ethernetAddrGet(int32_t argCount, void** args)
{
    const uint8_t* a = hwAccount.Cpu_ethernetAddr;
    // Six pairs of digits and five colons make 17 characters, and one more holds the terminator.
    char text[18];
    // Index 5 comes first because the record holds the address reversed: stored 00 0a 1b 2c 3d 4e
    // prints as 4e:3d:2c:1b:0a:00. The width of two keeps leading zeros, so the text is 17
    // characters long whatever the bytes are.
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", a[5], a[4], a[3], a[2], a[1], a[0]);
    return copyText(argCount, args, text);
}

int32_t hwAccountScope_config(int32_t argCount, void** args)
{
    // The field may be filled to its last byte with no terminator. The extra zeroed byte ends the
    // text in that case; a shorter text ends at its own zero.
    char text[sizeof hwAccount.Scope_config + 1] = {};
    std::memcpy(text, hwAccount.Scope_config, sizeof hwAccount.Scope_config);
    return copyText(argCount, args, text);
}

int32_t hwAccountBuildVersion(int32_t argCount, void** args)
{
    return copyText(argCount, args, build_version);
}

int32_t hwAccountEmbeddedVersGetPsd(int32_t argCount, void** args)
{
    char text[DBMS_NSTRING_MAX_CHARS];
    // Should the two texts outgrow the buffer, snprintf cuts the end off and still terminates.
    std::snprintf(text, sizeof text, "%s %s", embedded_version, kBuildStamp);
    return copyText(argCount, args, text);
}

// Writes 1 through arguments 2 to 5 and leaves 0 and 1 alone. The loop also stops at argCount: 6
// arguments set four flags, 4 set two, and 2 or fewer set none and still return 0. Each bound flag
// must be a 32-bit long.
int32_t initVertLUT(int32_t argCount, void** args)
{
    // After the trigger count and the notices.
    for (int32_t i = 2; i < argCount && i < 6; ++i)
        *static_cast<int32_t*>(args[i]) = 1;
    return 0;
}
