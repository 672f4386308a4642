/*
 * Carries out the zoom commands by turning a header into an element number of a zoom parameter and
 * passing that to the general set and get routines. Vertical settings are held per zoom and
 * waveform, horizontal ones per zoom only, and zoomWfmElement is where this layout is worked out.
 * The macro at the end stamps out set and get pairs that differ only in parameter, header form and
 * element rule. The remaining actions reset factors, switch zoom on or off, and translate the
 * graticule split to and from a size number.
 */
#include "remote/commands/zoom_actions.h"

#include <cctype>
#include <cmath>
#include <string>

#include "constraints/conversions/wfm_enum.h"
#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/zoom_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace zoomIds;

// Positions in :ZOOm:ZOOM<n>:<waveform>:<HORizontal|VERTical>:...; the older
// headers have the waveform where ZOOM<n> stands.
constexpr int kZoomKeyword = 1;
constexpr int kWaveformKeyword = 2;
constexpr int kDirectionKeyword = 3;
constexpr int kOlderWaveformKeyword = 1;
// Stride of the vertical parameters: each zoom owns twelve consecutive elements, one per waveform
// index.
constexpr int kWaveformsPerZoom = 12;
constexpr int32_t kNumericDataError = 120;

// A missing keyword gives an empty string. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string upperText(const KeywordSrun* keyword)
{
    std::string text = keyword != nullptr ? keyword->text() : "";
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The waveform index of CH<x>, MATH<x> or REF<x> at that keyword.
int32_t waveformIndex(HeaderSrun* header, int keywordIndex)
{
    // Keyword text and numeric suffix are joined again before the lookup, so "Ch" with suffix 2 is
    // looked up as "CH2".
    const std::string name = upperText(header->keyword(keywordIndex)) + std::to_string(header->suffix(keywordIndex));
    return convertWfmEnumToIndex(convertStringToWfmEnum(name.c_str()));
}

// The enumerator a parameter holds; 0 when it cannot be read (the event is queued).
void sendOwn(uint32_t parameter, uint32_t value, GenericDriverSrun* driver)
{
    // A terminating set, so it also closes a batch opened just before it, as zoomResetFactors
    // relies on.
    gpibSetNumber(parameter, value, driver, -1, GpibTerminatingSet);
}

}  // namespace

// Gives the element to address. In the per-zoom form the rule is ignored; in the older form there
// is no zoom number and the rule alone decides.
int32_t zoomWfmElement(HeaderSrun* header, int32_t form, int32_t rule)
{
    SYS_ASSERT(header != nullptr);
    if (form == ZoomPerZoom) {
        const int32_t zoom = header->suffix(kZoomKeyword) - 1;
        // Whatever case the controller wrote the horizontal keyword in.
        if (upperText(header->keyword(kDirectionKeyword)).rfind("HOR", 0) == 0)
            return zoom;
        // ZOOM2 with waveform index 3 gives 3 + 12 * 1 = 15. The horizontal case above would give
        // just 1 for the same zoom.
        return waveformIndex(header, kWaveformKeyword) + kWaveformsPerZoom * zoom;
    }
    // These results carry no zoom offset, so the older headers address the elements that belong to
    // the first zoom.
    switch (rule) {
    case ZoomWaveformOfKeyword:
        return waveformIndex(header, kOlderWaveformKeyword);
    case ZoomLastSelected:
        return convertWfmEnumToIndex(gpibGetEnumerator(wfmMgr_lastSelectedWFM));
    case ZoomElementZero:
        return 0;
    default:
        // The negated string literal is always false, so the assertion fires and shows its text.
        SYS_ASSERT(!"zoomWfmElement: unknown element rule");
        return 0;
    }
}

// Common body of the generated set actions. The element is worked out here and passed with
// GpibIndexIsElement, so that it is used as computed.
void zoomSetWfmInfo(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, uint32_t parameter, int32_t form, int32_t rule)
{
    gpibNoteChannel(processor, driver);
    gpibSimpleSet(processor, arguments, driver, header, status, parameter, zoomWfmElement(header, form, rule),
                  GpibIndexIsElement, GpibAddToBatch);
    status.setSuccess();
}

// Counterpart of zoomSetWfmInfo with the same element calculation, so a query reads what the
// matching set wrote. The status is left to gpibSimpleGet.
void zoomGetWfmInfo(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter, int32_t form, int32_t rule)
{
    gpibNoteChannel(processor, driver);
    gpibSimpleGet(processor, arguments, responses, driver, header, status, parameter,
                  zoomWfmElement(header, form, rule), GpibIndexIsElement);
}

// Sends two parameters: which zoom to reset, then what to reset in it.
void zoomResetFactors(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    SYS_ASSERT(header != nullptr);
    // A header with no second keyword names no zoom and therefore resets all of them.
    uint32_t which = ZOOMall;
    if (header->numKeywords() > 1) {
        static const uint32_t zooms[] = {ZOOM1, ZOOM2, ZOOM3, ZOOM4};
        const int32_t n = header->suffix(kZoomKeyword);
        SYS_ASSERT(n >= 1 && n <= 4);
        // Suffixes count from 1, so ZOOM3 takes zooms[2]. The assertion above keeps the index
        // within the table.
        which = zooms[n - 1];
    }
    EnumDTO* keyword = arguments != nullptr ? dynamic_cast<EnumDTO*>(arguments->fetch(0)) : nullptr;
    SYS_ASSERT(keyword != nullptr);
    NrfDTO zoom;
    zoom.setLongLongValue(static_cast<int64_t>(which));
    // Only added to the batch, not sent. The terminating set that follows completes it, so the two
    // must stay in this order and together.
    gpibSet(zoomMgr_resetFactorsWhichZoom, &zoom, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    // Applied with the zoom it names, after it.
    sendOwn(zoomMgr_resetFactors, keyword->isMatch("RESETLive") ? ZOOMresetLiveWfms : ZOOMresetAllWfms, driver);
    status.setSuccess();
}

void gpibZoomStateSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = arguments != nullptr ? arguments->fetch(0) : nullptr;
    SYS_ASSERT(argument != nullptr);
    bool on = false;
    // Any keyword except OFF turns zoom on. A number is converted to an integer first, and every
    // result other than 0 means on.
    if (auto* keyword = dynamic_cast<EnumDTO*>(argument))
        on = !keyword->isMatch("OFF");
    else if (auto* number = dynamic_cast<NrfDTO*>(argument))
        on = number->convertToLong() != 0;
    else
        SYS_ASSERT(!"gpibZoomStateSet: neither a keyword nor a number");
    sendOwn(zoomMgr_state, on ? ON : OFF, driver);
    status.setSuccess();
}

void zoomSetGratSize(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    auto* number = arguments != nullptr ? dynamic_cast<NrfDTO*>(arguments->fetch(0)) : nullptr;
    SYS_ASSERT(number != nullptr);
    const int32_t size = number->convertToLong();
    // 0 stands for "no matching size", which works only while none of the three enumerators is 0.
    uint32_t split = 0;
    if (size == 50)
        split = GRAT5050;
    else if (size == 80)
        split = GRAT2080;
    else if (size == 100)
        split = GRAT100;
    // Only 50, 80 and 100 are accepted. A size of 60, for example, leaves split at 0, gives error
    // 120 and changes nothing.
    if (split == 0) {
        status.setError(kNumericDataError, "Invalid numeric argument", 1);
        return;
    }
    sendOwn(zoomMgr_graticuleSplit, split, driver);
    status.setSuccess();
}

void zoomGetGratSize(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const uint32_t split = gpibGetEnumerator(zoomMgr_graticuleSplit);
    // Reverses the mapping of zoomSetGratSize: GRAT2080 reads back as 80 and GRAT100 as 100. Any
    // other value, not just GRAT5050, reads back as 50.
    const int32_t size = split == GRAT2080 ? 80 : split == GRAT100 ? 100 : 50;
    auto* answer = new NrfDTO(static_cast<double>(size), IntegerOutputSrun);
    answer->makeDynamic();
    responses->add(answer, status);
    status.setSuccess();
}

// Reads no setting: the answer is the fixed keyword NONe, kept so that the old query still gets a
// reply.
void zoomObsoleteGetHorzLock(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                             HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    // The verbose flag selects the spelling in capitals; without a processor the mixed-case one is
    // used.
    const char* keyword = processor != nullptr && processor->verboseFlag ? "NONE" : "NONe";
    auto* answer = new EnumDTO(keyword);
    // The result of matching the keyword goes into a separate status, so it does not reach the
    // command's own.
    ParseStatusSrun match;
    answer->setValue(keyword, match);
    answer->makeDynamic();
    responses->add(answer, status);
    status.setSuccess();
}

// Each use defines two functions by joining the name parts: zoom with HorzPos gives zoomSetHorzPos
// and zoomGetHorzPos. Both receive the same form and rule, which keeps a query on the element its
// set writes.
#define ZOOM_WFM_INFO_ACTIONS(prefix, name, parameter, form, rule)                                                 \
    void prefix##Set##name(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,          \
                           ParseStatusSrun& status)                                                               \
    {                                                                                                             \
        zoomSetWfmInfo(cp, args, driver, header, status, parameter, form, rule);                                  \
    }                                                                                                             \
    void prefix##Get##name(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,      \
                           HeaderSrun* header, ParseStatusSrun& status)                                           \
    {                                                                                                             \
        zoomGetWfmInfo(cp, args, responses, driver, header, status, parameter, form, rule);                       \
    }
// The 0 in the ZoomPerZoom rows is a filler, as that form ignores the rule. The zoomOld horizontal
// rows use element 0, the first zoom, while their vertical rows take the waveform from the header.
// The zoomLast rows follow the last selected waveform and exist only for vertical settings.
ZOOM_WFM_INFO_ACTIONS(zoom, HorzPos, zoomMgr_horzPos, ZoomPerZoom, 0)
ZOOM_WFM_INFO_ACTIONS(zoom, HorzScale, zoomMgr_horzScale, ZoomPerZoom, 0)
ZOOM_WFM_INFO_ACTIONS(zoom, VertPos, zoomMgr_vertPos, ZoomPerZoom, 0)
ZOOM_WFM_INFO_ACTIONS(zoom, VertScale, zoomMgr_vertScale, ZoomPerZoom, 0)
ZOOM_WFM_INFO_ACTIONS(zoomOld, HorzPos, zoomMgr_horzPos, ZoomOlder, ZoomElementZero)
ZOOM_WFM_INFO_ACTIONS(zoomOld, HorzScale, zoomMgr_horzScale, ZoomOlder, ZoomElementZero)
ZOOM_WFM_INFO_ACTIONS(zoomOld, VertPos, zoomMgr_vertPos, ZoomOlder, ZoomWaveformOfKeyword)
ZOOM_WFM_INFO_ACTIONS(zoomOld, VertScale, zoomMgr_vertScale, ZoomOlder, ZoomWaveformOfKeyword)
ZOOM_WFM_INFO_ACTIONS(zoomLast, VertPos, zoomMgr_vertPos, ZoomOlder, ZoomLastSelected)
ZOOM_WFM_INFO_ACTIONS(zoomLast, VertScale, zoomMgr_vertScale, ZoomOlder, ZoomLastSelected)
