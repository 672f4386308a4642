#include "remote/commands/display_actions.h"

#include <cctype>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "remote/commands/display_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace displayIds;

// CH, MATH or REF in :DISplay:COLOr:PALEtte:USEr:<waveform>.
constexpr int32_t kPaletteWaveformKeyword = 4;
// Entries above this name the first of four waveforms.
constexpr int32_t kLastSingleEntry = 5;

EnumDTO* keywordArgument(DTOListSrun* arguments)
{
    EnumDTO* keyword = arguments != nullptr ? dynamic_cast<EnumDTO*>(arguments->fetch(0)) : nullptr;
    SYS_ASSERT(keyword != nullptr);
    return keyword;
}

NrfDTO* numberArgument(DTOListSrun* arguments, int index)
{
    NrfDTO* number = arguments != nullptr ? dynamic_cast<NrfDTO*>(arguments->fetch(index)) : nullptr;
    SYS_ASSERT(number != nullptr);
    return number;
}

// The enumerator a parameter holds; 0 when it cannot be read (the event is queued).
uint32_t enumerator(uint32_t parameter)
{
    NrfDTO value;
    gpibGet(parameter, &value, -1);
    return static_cast<uint32_t>(value.convertToLongLong());
}

// A keyword answer printed as its short form in upper case: the verbose form is
// the whole keyword upper-cased, so that it prints whole.
void addKeywordAnswer(CPSrun* processor, DTOListSrun* responses, const char* keyword, ParseStatusSrun& status)
{
    std::string text = keyword;
    if (processor != nullptr && processor->verboseFlag)
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto* answer = new EnumDTO(text.c_str());
    ParseStatusSrun match;
    answer->setValue(text.c_str(), match);
    answer->makeDynamic();
    responses->add(answer, status);
    status.setSuccess();
}

int32_t paletteEntry(HeaderSrun* header, int32_t entry)
{
    if (entry > kLastSingleEntry && header != nullptr)
        entry += header->suffix(kPaletteWaveformKeyword) - 1;
    return entry;
}

}  // namespace

void gpibDsyBothPalettesSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status)
{
    // Both join the batch, so one transaction changes both views: only the last
    // may end the batch.
    gpibSetEnum(processor, arguments, driver, header, status, dsyMgr_palette, 0, GpibIndexIsElement, GpibAddToBatch,
                GpibNeverEndBatch);
    gpibSetEnum(processor, arguments, driver, header, status, dsyMgr_palette, 1, GpibIndexIsElement, GpibAddToBatch,
                GpibLookAhead);
}

void gpibDsyUserPaletteSetColor(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                HeaderSrun* header, ParseStatusSrun& status, int32_t entry)
{
    gpibNoteChannel(processor, driver);
    const int32_t element = paletteEntry(header, entry);
    // The database refuses out-of-range components when the batch is applied.
    gpibSet(dsyMgr_usrPaletteColorsH, numberArgument(arguments, 0), driver, element, GpibAddToBatch,
            GpibNeverEndBatch);
    gpibSet(dsyMgr_usrPaletteColorsL, numberArgument(arguments, 1), driver, element, GpibAddToBatch,
            GpibNeverEndBatch);
    gpibSet(dsyMgr_usrPaletteColorsS, numberArgument(arguments, 2), driver, element, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibDsyUserPaletteGetColor(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                                GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status,
                                int32_t entry)
{
    const int32_t element = paletteEntry(header, entry);
    for (uint32_t parameter : {dsyMgr_usrPaletteColorsH, dsyMgr_usrPaletteColorsL, dsyMgr_usrPaletteColorsS})
        gpibSimpleGet(processor, arguments, responses, driver, header, status, parameter, element,
                      GpibIndexIsElement);
}

void gpibDsyGratSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = keywordArgument(arguments);
    // The keyword table knows these graticules only as IRE and MV.
    if (keyword->isMatch("NTSc") || keyword->isMatch("PAL")) {
        gpibSetNumber(dsyMgr_gratType, keyword->isMatch("PAL") ? GRATpal : GRATntsc, driver, -1, GpibAddToBatch);
        status.setSuccess();
        return;
    }
    gpibSetEnum(processor, arguments, driver, header, status, dsyMgr_gratType, -1, GpibSuffixMinusOne,
                GpibAddToBatch, GpibLookAhead);
}

void gpibDsyBothIntensitiesSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                               ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* intensity = numberArgument(arguments, 0);
    gpibSet(dsyMgr_traceIntensity, intensity, driver, 0, GpibAddToBatch, GpibNeverEndBatch);
    gpibSet(dsyMgr_traceIntensity, intensity, driver, 1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibDsyPersistenceReset(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*,
                             ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    gpibSetNumber(mask_countReset, START, driver, -1, GpibAddToBatch);
    status.setSuccess();
}

void gpibDsyCursorTickSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = keywordArgument(arguments);
    // The setting's keyword rows are the cursor group's (LINE_X, LINES, X).
    if (keyword->isMatch("SHORt") || keyword->isMatch("LONG")) {
        gpibSetNumber(preferenceMgr_cursorTickType, keyword->isMatch("LONG") ? CURSORbarLong : CURSORbarShort, driver, -1, GpibAddToBatch);
        status.setSuccess();
        return;
    }
    gpibSetEnum(processor, arguments, driver, header, status, preferenceMgr_cursorTickType, -1, GpibSuffixMinusOne,
                GpibAddToBatch, GpibLookAhead);
}

void gpibDsyCursorTickGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const uint32_t value = enumerator(preferenceMgr_cursorTickType);
    if (value == CURSORbarShort)
        addKeywordAnswer(processor, responses, "SHORt", status);
    else if (value == CURSORbarLong)
        addKeywordAnswer(processor, responses, "LONG", status);
    else if (value == CURSORbarX)
        addKeywordAnswer(processor, responses, "X", status);
    else
        // Not expected from the database; the channel carries on without an answer.
        SYS_logMsg("gpibDsyCursorTickGet: no keyword for 0x%lx\n", static_cast<_Vx_usr_arg_t>(value));
}

void gpibDsyModeSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = keywordArgument(arguments);
    gpibSetNumber(acqMgr_zvhState, keyword->isMatch("NORMal") ? OFF : ON, driver, -1, GpibAddToBatch);
    status.setSuccess();
}

void gpibDsyModeGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const uint32_t value = enumerator(acqMgr_zvhState);
    if (value == OFF)
        addKeywordAnswer(processor, responses, "NORMal", status);
    else if (value == ON)
        addKeywordAnswer(processor, responses, "ZVH", status);
    else
        SYS_logMsg("gpibDsyModeGet: no keyword for 0x%lx\n", static_cast<_Vx_usr_arg_t>(value));
}

#define DSY_USER_COLOR_ACTIONS(name, entry)                                                                       \
    void dsyUserColorSet##name(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,   \
                               ParseStatusSrun& status)                                                         \
    {                                                                                                           \
        gpibDsyUserPaletteSetColor(cp, args, driver, header, status, entry);                                    \
    }                                                                                                           \
    void dsyUserColorGet##name(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, \
                               HeaderSrun* header, ParseStatusSrun& status)                                     \
    {                                                                                                           \
        gpibDsyUserPaletteGetColor(cp, args, responses, driver, header, status, entry);                         \
    }
DSY_USER_COLOR_ACTIONS(Graticule, 1)
DSY_USER_COLOR_ACTIONS(Channel, 6)
DSY_USER_COLOR_ACTIONS(Ref, 14)
DSY_USER_COLOR_ACTIONS(Math, 10)
DSY_USER_COLOR_ACTIONS(Histogram, 2)
DSY_USER_COLOR_ACTIONS(Caret, 3)
DSY_USER_COLOR_ACTIONS(Mask, 4)
DSY_USER_COLOR_ACTIONS(MaskHighlight, 5)
