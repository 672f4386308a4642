/*
 * Writes the definition and two spectral settings of the math waveform that the number in MATH<n>
 * picks. The definition is checked for length and goes out as a terminating set, while the
 * spectral actions choose a parameter by the kind of argument and leave the write in the batch.
 * Each action notes the channel before anything else and sets the status itself.
 */
#include "remote/commands/math_actions.h"

#include <cstdint>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/math_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace mathIds;

constexpr int32_t kEventDefinitionError = 222;
constexpr const char* kDefinitionTooLong = "Math definition longer than 127 characters";

// A null list and a missing argument fail in the same assertion, so callers use the result
// unchecked.
DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// MATH<n> is keyword 0 of every math header: element n-1.
int32_t mathOf(HeaderSrun* header) { return gpibComputeElement(header, 0, GpibSuffixMinusOne); }

}  // namespace

void gpibMathDefineSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    StringBufDTO* text = argumentAt(arguments, 0)->asStringBufDTO();
    SYS_ASSERT(text != nullptr);
    int length = 0;
    text->value(length);
    // Refused before the write, so the definition already stored stays in place.
    if (length > kGpibStringMaxChars) {
        status.setError(kEventDefinitionError, kDefinitionTooLong, nullptr);
        return;
    }
    // Whether the expression is taken is decided by the compile in the transaction.
    gpibSet(mathWfmMgr_exprMath, text, driver, mathOf(header), GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void spectralRefLevelOffsetSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                               HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    // The keyword itself is not looked at: any enumeration argument stores SPECTRALdbm. A second
    // keyword for this header would need a test here.
    if (argument->asEnumDTO() != nullptr) {
        gpibSetNumber(spectral_refLevelOffsetEnum, SPECTRALdbm, driver, mathOf(header), GpibAddToBatch,
                      GpibLookAhead);
    } else {
        NrfDTO* number = argument->asNrfDTO();
        SYS_ASSERT(number != nullptr);
        gpibSet(spectral_refLevelOffset, number, driver, mathOf(header), GpibAddToBatch, GpibLookAhead);
    }
    status.setSuccess();
}

void spectralSpanSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    if (argument->asEnumDTO() != nullptr) {
        // START triggers the full span and carries no width; only a number reaches
        // spectral_UIfreqSpan. Here too any keyword takes this branch.
        gpibSetNumber(spectral_setFullSpan, START, driver, mathOf(header), GpibAddToBatch, GpibLookAhead);
    } else {
        NrfDTO* number = argument->asNrfDTO();
        SYS_ASSERT(number != nullptr);
        gpibSet(spectral_UIfreqSpan, number, driver, mathOf(header), GpibAddToBatch, GpibLookAhead);
    }
    status.setSuccess();
}
