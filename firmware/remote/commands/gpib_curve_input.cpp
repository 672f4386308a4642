#include "remote/commands/gpib_curve_input.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "platform/sys_log.h"
#include "remote/commands/gpib_ship.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "shellSym.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kAscii = 0x0094C004, kFpBinary = 0x00954004, kRpBinary = 0x0095C004;
constexpr uint32_t kLsb = 0x009F8004;
constexpr int32_t kErrInvalidNumeric = 121;
constexpr int32_t kErrCurveTooLong = 532;
constexpr int32_t kErrPreambleInconsistent = 533;
constexpr int32_t kErrTooManyPoints = 2253;
constexpr int32_t kErrTooFewPoints = 2254;

std::mutex contextLock;
GpibWfmInContext inContext;

GpibWfmInContext currentIn()
{
    std::lock_guard<std::mutex> guard(contextLock);
    return inContext;
}

// The value of one point of a block, from its bytes as the preamble describes them.
double pointOf(const uint8_t* bytes, uint32_t binFmt, uint32_t byteOrder, int32_t byteNr)
{
    const auto width = static_cast<size_t>(byteNr);
    uint64_t raw = 0;
    for (size_t b = 0; b < width; ++b)
        raw |= byteOrder == kLsb ? uint64_t{bytes[b]} << (8 * b) : uint64_t{bytes[b]} << (8 * (width - 1 - b));
    if (binFmt == kFpBinary && width == 4)
        return std::bit_cast<float>(static_cast<uint32_t>(raw));
    if (binFmt == kRpBinary)
        return static_cast<double>(raw);
    return static_cast<double>(static_cast<int64_t>(raw << (64 - 8 * width)) >> (64 - 8 * width));
}

// The command's curve from its argument object. False when its form does not
// match the preamble (533, the rest of the message discarded); a number that
// does not parse ends the curve there (121). tooFew: the block ended early.
bool takeArguments(const GpibWfmInContext& in, uint32_t encoding, uint32_t binFmt, uint32_t byteOrder,
                   int32_t byteNr, std::vector<double>* out, bool* tooFew)
{
    const bool ascii = encoding == kAscii;
    if (byteNr == 8 || (ascii && in.numbers == nullptr) || (!ascii && in.block == nullptr)) {
        gpibReportEvent(in.cp, in.driver, kErrPreambleInconsistent, nullptr);
        in.driver->resync();
        return false;
    }
    ParseStatusSrun status;
    if (ascii) {
        for (;;) {
            for (int32_t i = 0; i < in.numbers->storedCount(); ++i)
                out->push_back(in.numbers->data()[i]);
            if (in.numbers->readNextAsciiChunk(in.driver, status) == 0 && status.isSuccess()) {
                for (int32_t i = 0; i < in.numbers->storedCount(); ++i)
                    out->push_back(in.numbers->data()[i]);
                break;
            }
            if (!status.isSuccess()) {
                in.numbers->eatRestOfData(in.driver);
                gpibReportEvent(in.cp, in.driver, kErrInvalidNumeric, nullptr);
                break;
            }
        }
        return true;
    }
    std::vector<uint8_t> pending;
    bool excessReported = false;
    for (;;) {
        const auto* chunk = reinterpret_cast<const uint8_t*>(in.block->getCurrBlkPtr());
        if (chunk != nullptr)
            pending.insert(pending.end(), chunk, chunk + in.block->dataLength());
        size_t used = 0;
        for (; used + static_cast<size_t>(byteNr) <= pending.size(); used += static_cast<size_t>(byteNr))
            out->push_back(pointOf(pending.data() + used, binFmt, byteOrder, byteNr));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        const BlockWfmInStateSrun state = in.block->parseState();
        if (state == BlockWfmTooLargeSrun && !excessReported) {
            gpibReportEvent(in.cp, in.driver, kErrTooManyPoints, nullptr);
            excessReported = true;
        }
        if (state != BlockWfmReadSrun) {
            *tooFew = state == BlockWfmFailedSrun;
            return true;
        }
        in.block->readNextBlockChunk(in.driver, status);
    }
}

std::mutex inputLock;
std::deque<uint8_t>& input()
{
    static auto* bytes = new std::deque<uint8_t>();
    return *bytes;
}

// Takes the next block off the input: its numbers. False when there is none or
// its header is malformed (the bytes looked at are consumed).
bool takeBlock(uint32_t encoding, uint32_t binFmt, uint32_t byteOrder, int32_t byteNr, std::vector<double>* out)
{
    std::lock_guard<std::mutex> guard(inputLock);
    std::deque<uint8_t>& in = input();
    while (!in.empty() && (in.front() == ' ' || in.front() == '\t' || in.front() == '\r' || in.front() == '\n'))
        in.pop_front();
    if (in.empty())
        return false;
    if (encoding == kAscii) {
        std::string text;
        while (!in.empty() && in.front() != '\n' && in.front() != ';') {
            text.push_back(static_cast<char>(in.front()));
            in.pop_front();
        }
        if (!in.empty())
            in.pop_front();
        const char* p = text.c_str();
        while (*p != '\0') {
            while (*p == ',' || std::isspace(static_cast<unsigned char>(*p)))
                ++p;
            if (*p == '\0')
                break;
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            if (end == p)
                return false;
            out->push_back(v);
            p = end;
        }
        return true;
    }
    if (in.front() != '#')
        return false;
    in.pop_front();
    if (in.empty() || !std::isdigit(in.front()))
        return false;
    const int digits = in.front() - '0';
    in.pop_front();
    size_t length = 0;
    if (digits == 0) {
        length = in.size();
    } else {
        for (int i = 0; i < digits; ++i) {
            if (in.empty() || !std::isdigit(in.front()))
                return false;
            length = length * 10 + static_cast<size_t>(in.front() - '0');
            in.pop_front();
        }
    }
    if (length > in.size())
        return false;   // a block shorter than its header says: nothing of it is trusted
    const size_t width = static_cast<size_t>(byteNr);
    const size_t points = length / width;
    out->reserve(points);
    for (size_t k = 0; k < points; ++k) {
        uint64_t raw = 0;
        for (size_t b = 0; b < width; ++b) {
            const uint64_t byte = in.front();
            in.pop_front();
            raw |= byteOrder == kLsb ? byte << (8 * b) : byte << (8 * (width - 1 - b));
        }
        double v;
        if (binFmt == kFpBinary && width == 4)
            v = std::bit_cast<float>(static_cast<uint32_t>(raw));
        else if (binFmt == kRpBinary)
            v = static_cast<double>(raw);
        else   // signed: extend the sign of the top byte
            v = static_cast<double>(static_cast<int64_t>(raw << (64 - 8 * width)) >> (64 - 8 * width));
        out->push_back(v);
    }
    for (size_t k = points * width; k < length; ++k)
        in.pop_front();
    return true;
}

int16_t toInt16(double code, uint32_t binFmt, int32_t byteNr)
{
    // Positive-integer codes are centred like the preamble's Y offset; 1-byte
    // codes take the 16-bit scale (256 levels a code, 25 against 6400 a division).
    if (binFmt == kRpBinary)
        code -= byteNr == 1 ? 128.0 : 32767.0;
    if (byteNr == 1)
        code *= 256.0;
    if (!(code == code))
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(std::clamp(std::nearbyint(code), -32768.0, 32767.0));
}

// Writes the set's curve block big-endian into the file, adding it to the checksum.
bool writeCurveBlock(const WfmFacade* set, FILE* file, uint32_t checksum[2])
{
    const uint32_t width = WfmFacade::bytesPerSample(set->getExplicitDimensionFormat(0, 0));
    const auto* base = static_cast<const uint8_t*>(set->getBegOfCurveStorage(0, 0));
    const uint32_t from = set->getCurvePreChargeOffsetInBytes(0, 0);
    const uint32_t to = set->getPostChargeStopOffsetInBytes(0, 0);
    std::vector<uint8_t> out(base + from, base + to);
    if constexpr (std::endian::native == std::endian::little)
        for (size_t i = 0; i + width <= out.size(); i += width)
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i),
                         out.begin() + static_cast<std::ptrdiff_t>(i + width));
    return fwriteCsumByte(out.data(), 1, out.size(), file, checksum, 0) == out.size();
}

}  // namespace

void gpibCurveInputFeed(const void* bytes, size_t count)
{
    std::lock_guard<std::mutex> guard(inputLock);
    const auto* p = static_cast<const uint8_t*>(bytes);
    input().insert(input().end(), p, p + count);
}

void gpibCurveInputClear()
{
    std::lock_guard<std::mutex> guard(inputLock);
    input().clear();
}

size_t gpibCurveInputPending()
{
    std::lock_guard<std::mutex> guard(inputLock);
    return input().size();
}

void gpibCurveInTransferBegin(const GpibWfmInContext& in)
{
    gpibWfmTransferBegin(GpibWfmOutContext{});
    std::lock_guard<std::mutex> guard(contextLock);
    inContext = in;
}

void gpibCurveInTransferEnd()
{
    {
        std::lock_guard<std::mutex> guard(contextLock);
        inContext = GpibWfmInContext{};
    }
    gpibWfmTransferEnd();
}

int32_t gpibReadCurveData(WfmFacade* set, FILE* file, uint32_t encoding, uint32_t binFmt, uint32_t byteOrder,
                          int32_t byteNr, int32_t pointsToRead, int32_t announced, int32_t start,
                          uint32_t checksum[2])
{
    const GpibWfmInContext in = currentIn();
    const bool fromCommand = in.cp != nullptr && in.driver != nullptr;
    if (!fromCommand && (byteNr < 1 || byteNr > 8 || start < 1))
        return -1;
    std::vector<double> items;
    bool tooFew = false;
    if (fromCommand) {
        if (!takeArguments(in, encoding, binFmt, byteOrder, byteNr, &items, &tooFew))
            return -1;
    } else if (!takeBlock(encoding, binFmt, byteOrder, byteNr, &items)) {
        SYS_logMsg("gpibReadCurveData: no curve block (%d points announced)\n", announced);
        return -1;
    }
    if (set == nullptr)
        return 0;   // the block of a refused command: read and dropped
    if (start < 1)
        return -1;
    if (fromCommand && file == nullptr) {
        // Too many points, too few, or more than the room from the start point on.
        const auto arrived = static_cast<int64_t>(items.size());
        const int64_t room = static_cast<int64_t>(set->getRecordLength(0, 0)) - start + 1;
        if (arrived > pointsToRead) {
            if (arrived > room)
                gpibReportEvent(in.cp, in.driver, kErrCurveTooLong, nullptr);
            else if (pointsToRead < room)
                gpibReportEvent(in.cp, in.driver, kErrTooManyPoints, nullptr);
        } else if (arrived < pointsToRead || tooFew || announced > pointsToRead) {
            gpibReportEvent(in.cp, in.driver, kErrTooFewPoints, nullptr);
        }
    }
    auto* base = static_cast<uint8_t*>(set->getBegOfCurveStorage(0, 0));
    const ExpFormatType format = set->getExplicitDimensionFormat(0, 0);
    const uint32_t width = WfmFacade::bytesPerSample(format);
    const int64_t recordLength = set->getRecordLength(0, 0);
    // However many points the client sends or announces, only pointsToRead go in,
    // and never past the record's data.
    int64_t n = std::min<int64_t>(static_cast<int64_t>(items.size()), pointsToRead);
    n = std::max<int64_t>(0, std::min<int64_t>(n, recordLength - (start - 1)));
    if (base != nullptr) {
        uint8_t* first = base + set->getCurveDataOffsetInBytes(0, 0) + static_cast<uint64_t>(start - 1) * width;
        // Nor past the storage the set was given, should its layout claim more.
        if (const auto* end = static_cast<const uint8_t*>(set->getEndOfCurveStorage(0, 0))) {
            const int64_t room = end > first ? static_cast<int64_t>((end - first) / width) : 0;
            n = std::min(n, room);
        }
        for (int64_t k = 0; k < n; ++k) {
            uint8_t* at = first + static_cast<uint64_t>(k) * width;
            if (format == EXPLICIT_INT16) {
                const int16_t v = toInt16(items[static_cast<size_t>(k)], binFmt, byteNr);
                std::memcpy(at, &v, sizeof v);
            } else if (format == EXPLICIT_FP32) {
                const float v = static_cast<float>(items[static_cast<size_t>(k)]);
                std::memcpy(at, &v, sizeof v);
            } else {
                SYS_logMsg("gpibReadCurveData: curve format %d not taken\n", static_cast<int>(format));
                return -1;
            }
        }
    }
    if (file != nullptr) {
        uint32_t none[2] = {};
        if (base == nullptr || !writeCurveBlock(set, file, checksum != nullptr ? checksum : none))
            return -2;
    }
    return 0;
}

intptr_t gpibCurveInputFeedText(const char* text)
{
    if (text == nullptr)
        return -1;
    gpibCurveInputFeed(text, std::strlen(text));
    return static_cast<intptr_t>(std::strlen(text));
}

intptr_t gpibCurveInputFeedRamp(intptr_t count, intptr_t first, intptr_t step, intptr_t byteNr, intptr_t msbFirst)
{
    if (count < 0 || count > 16000000 || (byteNr != 1 && byteNr != 2 && byteNr != 4))
        return -1;
    const std::string length = std::to_string(count * byteNr);
    std::vector<uint8_t> block;
    block.push_back('#');
    block.push_back(static_cast<uint8_t>('0' + length.size()));
    block.insert(block.end(), length.begin(), length.end());
    for (intptr_t k = 0; k < count; ++k) {
        const uint64_t v = static_cast<uint64_t>(first + k * step);
        for (intptr_t b = 0; b < byteNr; ++b) {
            const intptr_t shift = msbFirst ? 8 * (byteNr - 1 - b) : 8 * b;
            block.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    gpibCurveInputFeed(block.data(), block.size());
    return static_cast<intptr_t>(block.size());
}

SHELL_FUNC(gpibCurveInputFeedText);
SHELL_FUNC(gpibCurveInputFeedRamp);
SHELL_FUNC(gpibCurveInputPending);
SHELL_FUNC(gpibCurveInputClear);
