/*
 * Turns mask, user-mask and signal-type commands into parameter reads and writes through the gpib
 * helpers. Small actions near the end supply a parameter id and a keyword position to the shared
 * actions above them. Segment data travels as one big-endian block, which the points set packs and
 * the two segment queries unpack through maskSegmentPointsOf. A write either joins the pending
 * batch or is a terminating set, which goes out after what was batched. An argument of a kind the
 * action cannot use is asserted, while a bad value is answered through status.
 */
#include "remote/commands/masks_actions.h"

#include <cstring>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_enums.h"
#include "masks/standard_masks.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "remote/commands/maskRecall_ids.h"
#include "remote/commands/masks_ids.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace masksIds;

// The lock waits this long on the side away from the message's other work.
constexpr int kLockDelayTicks = 12;
// Raised for fewer than three whole pairs: five numbers are refused, six are enough.
constexpr int32_t kTooFewPoints = 2620;
constexpr int32_t kFileNameError = 257;

// A null list and a missing argument end in the same assertion, so callers use the result
// unchecked.
DTO* firstArgument(DTOListSrun* arguments)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(0) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// Takes an answer made with new; after the add, the callers here keep no pointer to it and do not
// delete it. Do not pass a local object.
void addResponse(DTOListSrun* responses, DTO* response, ParseStatusSrun& status)
{
    response->makeDynamic();
    responses->add(response, status);
}

// Writes the most significant byte first whatever the host's own order: the count 3 becomes 00 00
// 00 03, and the float 1.0, bits 3F800000, becomes 3F 80 00 00.
void putWord(uint8_t* at, uint32_t word)
{
    for (int b = 0; b < 4; ++b)
        at[b] = static_cast<uint8_t>(word >> (24 - 8 * b));
}

// The inverse of putWord. Each byte is widened to 32 unsigned bits before its shift; as a plain
// int, a first byte of 80 hex or more would be shifted into the sign bit. Four bytes are read
// unchecked, so the caller must have tested the length.
uint32_t wordAt(const uint8_t* at)
{
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// The segment's element: its keyword's number minus one.
int32_t segmentElement(HeaderSrun* header, int32_t keywordPosition)
{
    return gpibComputeElement(header, keywordPosition, GpibSuffixMinusOne);
}

// Reads a segment's points; N is 0 for an empty, short or malformed block.
int32_t readSegment(uint32_t parameter, HeaderSrun* header, int32_t keywordPosition, float* points)
{
    // Handed over without a buffer or a length, so what dataLength and buffer report afterwards
    // comes from gpibGet.
    BlockDTO block(nullptr, 0, TrueSrun, TrueSrun);
    gpibGet(parameter, &block, segmentElement(header, keywordPosition));
    const int32_t length = block.dataLength();
    // No data is logged and read as no segment, not raised as an error, so both segment queries
    // still have something to answer.
    if (length <= 0) {
        SYS_logMsg("no bytes\n");
        return 0;
    }
    // points can hold floats although the answer is 0: a count of 2 is copied first and dropped
    // afterwards. Callers must go by the returned number, not by what is in the array.
    const int32_t n =
        maskSegmentPointsOf(reinterpret_cast<const uint8_t*>(block.buffer()), length, points);
    // A segment needs three points; fewer reads as none.
    return n <= 2 ? 0 : n;
}

// Shared by recall and save, which differ only in the start parameter they pass.
void maskFileCommand(GenericDriverSrun* driver, DTOListSrun* arguments, ParseStatusSrun& status,
                     uint32_t start)
{
    StringBufDTO* name = firstArgument(arguments)->asStringBufDTO();
    SYS_ASSERT(name != nullptr);
    int length = 0;
    const char* text = name->value(length);
    // One byte more than the longest accepted path: 127 characters and the terminator fill it
    // exactly.
    char path[kMaskPathMaxChars + 1];
    if (!maskFilePath(text, length, path)) {
        // A shortened path would name another file: nothing is written.
        status.setError(kFileNameError, nullptr, 0);
        return;
    }
    // strlen sees the whole path because maskFilePath refuses a name with a NUL inside it.
    StringBufDTO value(path, static_cast<int>(std::strlen(path)));
    // The name is queued ahead of the start. The other way round, START would work on the file
    // name left by an earlier command.
    gpibSet(mask_fileName, &value, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetNumber(start, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
    // Nothing of the file operation's result is read back here, so success covers only the
    // request.
    status.setSuccess();
}

// The parameter a signal-type header names: SOUrce<n> picks the first or the
// second source's setting; the all-measurements set writes the "All" settings.
uint32_t sigtypeParameter(HeaderSrun* header, bool immediate, bool all, bool set, int32_t& element)
{
    // SOUrce stands one keyword earlier in the All form, which has no measurement keyword ahead of
    // it.
    const int32_t sourceKeyword = all ? 1 : 2;
    const int32_t source = gpibComputeElement(header, sourceKeyword, GpibSuffixIsElement);
    // The choices below take whatever is not 1 as source 2, so another number must not get past
    // this point.
    SYS_ASSERT(source == 1 || source == 2);
    if (all) {
        // The All parameters take no element, hence -1. A query of the All form has no such
        // parameter to read: it falls through to the ordinary setting and reads element 0, the
        // same one the immediate form uses.
        element = set ? -1 : 0;
        if (set)
            return source == 1 ? masksIds::zizIR_signalTypeAll : masksIds::zizIR_signalTypeSource2All;
    } else {
        // The suffix is used unshifted, since element 0 belongs to the immediate measurement: a 3
        // in the header means element 3, not 2.
        element = immediate ? 0 : gpibComputeElement(header, 1, GpibSuffixIsElement);
    }
    return source == 1 ? masksIds::zizIR_signalType : masksIds::zizIR_signalTypeSource2;
}

}  // namespace

// Checks the count before it writes, so points is untouched whenever the result is 0. In a
// 404-byte block the room is 400 / 8 = 50 points: a count of 50 passes and 51 is refused. In a
// 20-byte block the room is 2. Counts of 1 and 2 are valid here; it is readSegment that drops
// them.
int32_t maskSegmentPointsOf(const uint8_t* block, int32_t length, float* points)
{
    // Must come before the subtraction below: with a length of 3, length - 4 is negative and would
    // turn into a very large unsigned room.
    if (block == nullptr || length < 4)
        return 0;
    const uint32_t n = wordAt(block);
    const uint32_t room = static_cast<uint32_t>(length - 4) / 8;
    // Both comparisons are unsigned, so a count word of FFFFFFFF is refused as too large and
    // cannot slip through as -1.
    if (n > room || n > static_cast<uint32_t>(kMaskSegmentMaxPoints)) {
        // Written by a peer or a file that does not hold what its count says.
        SYS_logMsg("mask segment of %d bytes claims %u points: read as empty\n", length, n);
        return 0;
    }
    if (points != nullptr) {
        // Runs over floats, not points. The second point has its x in float 2, at byte 12, and its
        // y in float 3, at byte 16.
        for (uint32_t i = 0; i < 2 * n; ++i) {
            const uint32_t word = wordAt(block + 4 + 4 * i);
            // Copies the bit pattern; an assignment would convert the integer's value to a float
            // instead.
            std::memcpy(&points[i], &word, sizeof word);
        }
    }
    return static_cast<int32_t>(n);
}

// A name with a colon is used as given, one with a slash or backslash goes under the root of C:,
// and a bare one goes into the default directory. So jobs/a becomes C:\jobs/a with its slash kept,
// and a becomes kMaskDefaultDirectory followed by a. An empty name stands for untitled in that
// directory. No extension is added.
bool maskFilePath(const char* name, int32_t length, char* out)
{
    // Emptied before anything can be refused, so a caller that gets false never finds leftovers in
    // out.
    out[0] = '\0';
    // Built from pointer and length, so a NUL inside the name is kept and can be found below. A
    // null pointer or a length of zero or less counts as an empty name.
    const std::string given(name != nullptr ? name : "", name != nullptr && length > 0 ? length : 0);
    std::string path;
    // Tested first, so a name with both a colon and slashes gets no second prefix.
    if (given.find(':') != std::string::npos) {
        path = given;
    } else if (given.find_first_of("\\/") != std::string::npos) {
        path = "C:\\";
        // One leading separator is dropped, as the root already ends in one: \jobs\a becomes
        // C:\jobs\a. Reading given[0] is valid because a separator was just found.
        path += (given[0] == '\\' || given[0] == '/') ? given.substr(1) : given;
    } else if (given.empty()) {
        path = std::string(kMaskDefaultDirectory) + "untitled";
    } else {
        path = kMaskDefaultDirectory + given;
    }
    // The limit is on the finished path, prefix included. The default directory takes 18
    // characters, so a bare name may have up to 109.
    if (path.size() > kMaskPathMaxChars || path.find('\0') != std::string::npos)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Packs the numbers behind a count word and stores the block as a whole. Seven numbers give n = 3;
// the seventh lands at byte 28, which the count does not cover, so the queries ignore it.
void gpibMaskSegPointsSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status, uint32_t parameter, int32_t keywordPosition)
{
    gpibNoteChannel(cp, driver);
    NrfArrayDTO* numbers = firstArgument(args)->asNrfArrayDTO();
    SYS_ASSERT(numbers != nullptr);
    const int32_t received = numbers->storedCount();
    const int32_t n = received / 2;
    if (n <= 2) {
        status.setError(kTooFewPoints, nullptr, 0);
        return;
    }
    // Zeroed, so the bytes behind the last number received are 0 and not old stack contents.
    uint8_t bytes[kMaskSegmentBlockBytes] = {};
    putWord(bytes, static_cast<uint32_t>(n));
    // Every number received, so an odd last one lands after the last pair.
    for (int32_t i = 0; i < received && i < 2 * kMaskSegmentMaxPoints; ++i) {
        // Copied as a 32-bit pattern, which takes the array's elements to be single-precision
        // floats. The loop's bound puts the last possible word at bytes 400 to 403, the end of the
        // block.
        uint32_t word;
        std::memcpy(&word, &numbers->data()[i], sizeof word);
        putWord(bytes + 4 + 4 * i, word);
    }
    // The size does not depend on n: a three-point segment is stored in 404 bytes too.
    BlockDTO block(reinterpret_cast<char*>(bytes), kMaskSegmentBlockBytes, TrueSrun, TrueSrun);
    gpibSet(parameter, &block, driver, segmentElement(header, keywordPosition), GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

// Answers the pairs flat, x before y and without the count: a three-point segment gives six
// numbers.
void gpibMaskSegPointsGet(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter,
                          int32_t keywordPosition)
{
    gpibNoteChannel(cp, driver);
    // Room for 50 pairs, the most maskSegmentPointsOf lets through.
    float points[2 * kMaskSegmentMaxPoints] = {};
    const int32_t n = readSegment(parameter, header, keywordPosition, points);
    // No segment answers the single point (0, 0).
    const int32_t count = n == 0 ? 2 : 2 * n;
    // With n at 0 nothing is copied, so the values of that single point are those the array is
    // constructed with.
    auto* answer = new NrfArrayDTO(count, EngineeringOutputSrun);
    if (n > 0)
        std::memcpy(answer->data(), points, sizeof(float) * static_cast<size_t>(count));
    addResponse(responses, answer, status);
}

// Reads through readSegment like the points query, so both agree on which segments exist. They
// differ for an empty one: the count here is 0, while the points query still answers one pair.
void gpibMaskSegNumPointsGet(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter,
                             int32_t keywordPosition)
{
    gpibNoteChannel(cp, driver);
    const int32_t n = readSegment(parameter, header, keywordPosition, nullptr);
    addResponse(responses, new NrfDTO(static_cast<double>(n), IntegerOutputSrun), status);
}

// Deletes through the mask editor in two steps, select and then start. For SEG3 the editor is
// given 3, although that segment's points lie at element 2.
void gpibMaskSegDelete(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status, int32_t keywordPosition)
{
    gpibNoteChannel(cp, driver);
    // The editor takes the segment's own number.
    NrfDTO segment(static_cast<double>(gpibComputeElement(header, keywordPosition, GpibSuffixIsElement)),
                   IntegerOutputSrun);
    // Must be queued before the start below, which would otherwise act on the segment selected
    // earlier.
    gpibSet(maskEdit_selectedSegment, &segment, driver, -1, GpibAddToBatch, GpibLookAhead);
    gpibSetNumber(maskEdit_deleteAll, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

// parameter is the setting to write, so the standard and the autoset header share one check. FS is
// settled first, then the mask table is asked, and only then is the keyword written.
void gpibMaskStdSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, uint32_t parameter)
{
    gpibNoteChannel(cp, driver);
    EnumDTO* keyword = firstArgument(args)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    // FS is stored directly as MASKusbFST1 and passes by both the name lookup and the table check.
    if (keyword->isMatch("FS")) {
        gpibSetNumber(parameter, MASKusbFST1, driver, -1, GpibTerminatingSet, GpibLookAhead);
        status.setSuccess();
        return;
    }
    // A standard the keyword list names but the mask table holds no mask for (E5)
    // is refused here: every selection and bandwidth rule reads the standard's mask.
    char name[64] = {};
    keyword->getLongValue(name, sizeof name);
    const int32_t value = gpibGetEnumVal(parameter, name);
    // A name the lookup does not know gives -1 and is left for gpibSetEnum to judge. The first
    // test also keeps -1 from being cast to a huge standard number.
    if (value != -1 && !stanMaskKnown(static_cast<uint32_t>(value))) {
        status.setError(224, "no mask for this standard", 1);
        return;
    }
    // No setSuccess follows: the status stays as gpibSetEnum leaves it.
    gpibSetEnum(cp, args, driver, header, status, parameter, -1, GpibSuffixMinusOne, GpibTerminatingSet,
                GpibLookAhead);
}

// Takes a number, ON or OFF, or a code name for the same setting. 0 and OFF store the edge
// trigger, another number and ON store AMI, and the remaining keywords go to gpibSetEnum as they
// came.
void gpibMaskSerialTrigSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status, uint32_t parameter)
{
    gpibNoteChannel(cp, driver);
    DTO* argument = firstArgument(args);
    if (NrfDTO* number = argument->asNrfDTO()) {
        gpibSetNumber(parameter, number->convertToLong() != 0 ? MASKcodeAMI : MASKcodeEDGE, driver, -1,
                        GpibAddToBatch, GpibLookAhead);
        status.setSuccess();
        return;
    }
    EnumDTO* keyword = argument->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    // ON and OFF are rewritten in the argument itself, because gpibSetEnum below is given the
    // argument list and not this pointer.
    if (keyword->isMatch("ON"))
        keyword->setValue("AMI", status);
    else if (keyword->isMatch("OFF"))
        keyword->setValue("EDGE", status);
    gpibSetEnum(cp, args, driver, header, status, parameter, -1, GpibSuffixMinusOne, GpibAddToBatch, GpibLookAhead);
}

// The callers here never set immediate and all together; if they did, all would win in
// sigtypeParameter.
void measSetSigtype(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, bool immediate, bool all)
{
    int32_t element = -1;
    const uint32_t parameter = sigtypeParameter(header, immediate, all, true, element);
    // The element is already final, so GpibIndexIsElement is passed; a minus-one rule would shift
    // it to the measurement before.
    gpibSetEnum(cp, args, driver, header, status, parameter, element, GpibIndexIsElement, GpibAddToBatch,
                GpibLookAhead);
}

void measGetSigtype(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status, bool immediate, bool all)
{
    int32_t element = -1;
    // With set false the All form yields the plain parameter at element 0, not an All parameter.
    const uint32_t parameter = sigtypeParameter(header, immediate, all, false, element);
    gpibGetEnum(cp, args, responses, driver, header, status, parameter, element, GpibIndexIsElement);
}

// The group's own actions.

void gpibMaskCopyUser(CPSrun* cp, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    // START is a trigger, not a value to keep. The copy's result is not read back.
    gpibSetNumber(mask_copyToUserMask, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

// A keyword other than ON means not inverted, so OFF has no test of its own. A number inverts
// unless it converts to 0.
void gpibMaskInvertSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    DTO* argument = firstArgument(args);
    bool invert = false;
    if (EnumDTO* keyword = argument->asEnumDTO())
        invert = keyword->isMatch("ON");
    else if (NrfDTO* number = argument->asNrfDTO())
        invert = number->convertToLong() != 0;
    else
        SYS_ASSERT(!"gpibMaskInvertSet: neither a keyword nor a number");
    gpibSetNumber(mask_invertMask, invert ? MASKpolarityNegative : MASKpolarityPositive, driver, -1,
                    GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibMaskInvertGet(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    // Compared with the positive polarity, so any other stored value answers true.
    const bool inverted = gpibGetEnumerator(mask_invertMask) != MASKpolarityPositive;
    addResponse(responses, new BoolDTO(inverted ? TrueSrun : FalseSrun), status);
}

// The wait holds up this command itself, by 12 ticks before a lock is written or after an unlock
// is.
void gpibMaskLock(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    BoolDTO* on = firstArgument(args)->asBoolDTO();
    SYS_ASSERT(on != nullptr);
    // Locking waits before the change, unlocking after it.
    const bool locking = on->isTrue();
    if (locking)
        SYS_taskDelay(kLockDelayTicks);
    gpibSetOnOff(cp, args, driver, header, status, mask_lockToWfm, -1, GpibSuffixMinusOne, GpibTerminatingSet);
    if (!locking)
        SYS_taskDelay(kLockDelayTicks);
    status.setSuccess();
}

// Resolves the name exactly as gpibMaskSave does, so a mask saved under a bare name is found again
// under it.
void gpibMaskRecall(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    maskFileCommand(driver, args, status, mask_recall);
}

void gpibMaskSave(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    maskFileCommand(driver, args, status, mask_save);
}

void maskBitrateGet(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    // Only the value is carried over into the answer, so the output form is chosen here and does
    // not depend on what gpibGet filled in.
    NrfDTO rate;
    gpibGet(maskRecallIds::maskUser_commBitRate, &rate, -1);
    // An integer, not the mantissa-and-exponent form of other doubles.
    addResponse(responses, new NrfDTO(rate.fetchValue(), IntegerOutputSrun), status);
}

// The headers that read one setting and write another.

void maskAutoFitSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status)
{
    // Written to mask_maskAutoFitMode, while the query answers maskAutoset_oneAutofit. Keep the
    // two ids apart when changing either action.
    gpibSetOnOff(cp, args, driver, header, status, mask_maskAutoFitMode, -1, GpibSuffixMinusOne,
                 GpibTerminatingSet);
}

void maskAutoFitGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetOnOff(cp, args, responses, driver, header, status, maskAutoset_oneAutofit, -1, GpibSuffixMinusOne);
}

void maskFilterSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status)
{
    // Stores the request only; maskFilterGet reads mask_filterOption, so its answer need not
    // repeat the value sent here.
    gpibSetOnOff(cp, args, driver, header, status, mask_filterOptionRequested, -1, GpibSuffixMinusOne,
                 GpibTerminatingSet);
}

void maskFilterGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetOnOff(cp, args, responses, driver, header, status, mask_filterOption, -1, GpibSuffixMinusOne);
}

void maskStandardSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status)
{
    gpibMaskStdSet(cp, args, driver, header, status, mask_selectionGPIB);
}

void maskStandardGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    // Reads mask_selection, although maskStandardSet writes mask_selectionGPIB.
    gpibGetEnum(cp, args, responses, driver, header, status, mask_selection, -1, GpibSuffixMinusOne);
}

// Goes through the same FS shortcut and mask table check as maskStandardSet.
void maskAutosetStandardSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                            ParseStatusSrun& status)
{
    gpibMaskStdSet(cp, args, driver, header, status, maskRecallIds::maskAutoset_selection);
}

void maskPreSerialTrigSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status)
{
    gpibMaskSerialTrigSet(cp, args, driver, header, status, maskPre_commTrigger);
}

void maskUserSerialTrigSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status)
{
    gpibMaskSerialTrigSet(cp, args, driver, header, status, maskRecallIds::maskUser_commTrigger);
}

// :MASK:SEG<n> has the segment keyword at position 1, :MASK:USER:SEG<n> at 2.
constexpr int32_t kPreSegmentKeyword = 1;
// Positions count from 0 with MASK as keyword 0. In :MASK:USER:SEG3 position 2 is SEG3, which
// gives element 2 for the points; position 1 would be USER, not the segment.
constexpr int32_t kUserSegmentKeyword = 2;

void maskPreSegDelete(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibMaskSegDelete(cp, args, driver, header, status, kPreSegmentKeyword);
}

// Both deletes drive the same editor parameters and differ only in where the segment number is
// read.
void maskUserSegDelete(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibMaskSegDelete(cp, args, driver, header, status, kUserSegmentKeyword);
}

void maskPreSegPointsSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status)
{
    // This id must match the one in maskPreSegPointsGet and maskPreSegNumPointsGet, or the queries
    // would answer for another mask's segments.
    gpibMaskSegPointsSet(cp, args, driver, header, status, maskPre_boundaryPoints, kPreSegmentKeyword);
}

void maskUserSegPointsSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status)
{
    gpibMaskSegPointsSet(cp, args, driver, header, status, maskUser_boundaryPoints, kUserSegmentKeyword);
}

void maskPreSegPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                         HeaderSrun* header, ParseStatusSrun& status)
{
    gpibMaskSegPointsGet(cp, args, responses, driver, header, status, maskPre_boundaryPoints, kPreSegmentKeyword);
}

void maskUserSegPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status)
{
    gpibMaskSegPointsGet(cp, args, responses, driver, header, status, maskUser_boundaryPoints,
                         kUserSegmentKeyword);
}

void maskPreSegNumPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status)
{
    gpibMaskSegNumPointsGet(cp, args, responses, driver, header, status, maskPre_boundaryPoints,
                            kPreSegmentKeyword);
}

// The count is taken from the points block itself, so there is no second setting to keep in step
// with it.
void maskUserSegNumPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status)
{
    gpibMaskSegNumPointsGet(cp, args, responses, driver, header, status, maskUser_boundaryPoints,
                            kUserSegmentKeyword);
}

void measNoiseAllSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status)
{
    // The All parameter takes no element, hence -1; the query below reads one element of the plain
    // parameter instead.
    gpibSetEnum(cp, args, driver, header, status, measMgr_noiseLocationAll, -1, GpibSuffixMinusOne, GpibAddToBatch,
                GpibLookAhead);
}

void measNoiseAllGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    // NOISe carries no number: it counts as 1, element 0.
    gpibGetEnum(cp, args, responses, driver, header, status, measMgr_noiseLocation, 1, GpibSuffixMinusOne);
}

void measSetSigtypeAll(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    // The flags are immediate, then all. Swapped, they would still compile, but SOUrce would be
    // looked for at position 2 while this header has it at 1.
    measSetSigtype(cp, args, driver, header, status, false, true);
}

void measGetSigtypeAll(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status)
{
    measGetSigtype(cp, args, responses, driver, header, status, false, true);
}

void measSetSigtypeImm(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    // immediate fixes the element at 0 without reading a suffix from keyword 1.
    measSetSigtype(cp, args, driver, header, status, true, false);
}

void measGetSigtypeImm(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status)
{
    measGetSigtype(cp, args, responses, driver, header, status, true, false);
}

void measSetSigtypeMeas(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                        ParseStatusSrun& status)
{
    // With both flags false the measurement comes from keyword 1 and the source from keyword 2: 4
    // and 2 there write element 4 of zizIR_signalTypeSource2.
    measSetSigtype(cp, args, driver, header, status, false, false);
}

// Reads the same parameter and element that measSetSigtypeMeas writes, which is not so for the All
// pair.
void measGetSigtypeMeas(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status)
{
    measGetSigtype(cp, args, responses, driver, header, status, false, false);
}
