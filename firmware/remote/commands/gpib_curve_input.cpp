#include "remote/commands/gpib_curve_input.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "hostlink/gpib/grammar_stubs.h"
#include "platform/sys_log.h"
#include "remote/commands/gpib_ship.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kAscii = 0x0094C004, kRpBinary = 0x0095C004;
constexpr uint32_t kLsb = 0x009F8004;
constexpr int32_t kErrInvalidNumeric = 121;
constexpr int32_t kErrCurveTooLong = 532;
constexpr int32_t kErrPreambleInconsistent = 533;
constexpr int32_t kErrTooManyPoints = 2253;
constexpr int32_t kErrTooFewPoints = 2254;

constexpr int32_t kGuardPoints = 16;
constexpr uint16_t kNullInt16 = 0x8000;
constexpr uint32_t kNullFloatBits = 0xFFC00000;

std::mutex contextLock;
GpibWfmInContext inContext;
ParseStatusSrun& curveStatus()   // GpibWfmCurveStatus
{
    static auto* status = new ParseStatusSrun();
    return *status;
}

GpibWfmInContext currentIn()
{
    std::lock_guard<std::mutex> guard(contextLock);
    return inContext;
}

void raise(const GpibWfmInContext& in, int32_t code) { gpibReportEvent(in.cp, in.driver, code, nullptr); }

void discardRest(const GpibWfmInContext& in)
{
    if (in.block != nullptr) {
        ParseStatusSrun ignored;
        in.block->flushData(in.driver, ignored);
    } else if (in.numbers != nullptr) {
        in.numbers->eatRestOfData(in.driver);
    }
}

// One point as stored: the 16-bit pattern of 1- and 2-byte data, or the float's
// bits of 4-byte data.
uint32_t pointFromBytes(const uint8_t* b, uint32_t binFmt, uint32_t byteOrder, int32_t byteCount)
{
    switch (byteCount) {
    case 1: {
        uint8_t v = b[0];
        if (binFmt == kRpBinary)
            v = static_cast<uint8_t>(v - 0x80);
        return uint32_t{v} << 8;
    }
    case 2: {
        uint16_t v = byteOrder == kLsb ? static_cast<uint16_t>(b[0] | b[1] << 8)
                                       : static_cast<uint16_t>(b[0] << 8 | b[1]);
        if (binFmt == kRpBinary)
            v = static_cast<uint16_t>(v - 0x8000);
        return v;
    }
    default:
        return byteOrder == kLsb ? uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24
                                 : uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
    }
}

uint32_t pointFromNumber(float value, int32_t byteCount)
{
    if (byteCount == 4)
        return std::bit_cast<uint32_t>(value);
    // Truncated toward zero; only the low bits count, so a value beyond any
    // integer is taken as 0 rather than converted out of range.
    const double t = std::trunc(static_cast<double>(value));
    const int64_t whole = std::isfinite(t) && std::fabs(t) < 9.0e18 ? static_cast<int64_t>(t) : 0;
    const auto bits = static_cast<uint64_t>(whole);
    return byteCount == 1 ? static_cast<uint32_t>((bits & 0xFF) << 8) : static_cast<uint32_t>(bits & 0xFFFF);
}

uint32_t nullPoint(int32_t byteCount) { return byteCount == 4 ? kNullFloatBits : kNullInt16; }

// Where the points go: a reference record (never outside its curve storage) or
// a file (big-endian, through the checksum).
class PointSink {
public:
    virtual ~PointSink() = default;
    // The p-th point of the data (from 1).
    virtual void data(int64_t p, uint32_t point) = 0;
};

class RecordSink : public PointSink {
public:
    RecordSink(WfmFacade* set, int32_t sampleSize, int32_t start)
        : sampleSize(sampleSize),
          start(start),
          storageBegin(static_cast<uint8_t*>(set->getBegOfCurveStorage(0, 0))),
          storageEnd(static_cast<uint8_t*>(set->getEndOfCurveStorage(0, 0))),
          recordLength(set->getRecordLength(0, 0))
    {
        if (storageBegin != nullptr)
            dataOffset = set->getCurveDataOffsetInBytes(0, 0);
    }
    void data(int64_t p, uint32_t point) override
    {
        const int64_t at = start + p - 1;
        if (at >= 1 && at <= recordLength)
            put(at, point);
    }
    // The point at p, which may be a guard point (p < 1 or p > recordLength);
    // outside the storage nothing is written or read.
    bool put(int64_t p, uint32_t point)
    {
        uint8_t* at = address(p);
        if (at == nullptr)
            return false;
        if (sampleSize == 2) {
            const auto v = static_cast<uint16_t>(point);
            std::memcpy(at, &v, 2);
        } else {
            std::memcpy(at, &point, 4);
        }
        return true;
    }
    bool get(int64_t p, uint32_t* point) const
    {
        const uint8_t* at = address(p);
        if (at == nullptr)
            return false;
        if (sampleSize == 2) {
            uint16_t v;
            std::memcpy(&v, at, 2);
            *point = v;
        } else {
            std::memcpy(point, at, 4);
        }
        return true;
    }
    int64_t length() const { return recordLength; }

private:
    uint8_t* address(int64_t p) const
    {
        if (storageBegin == nullptr || storageEnd == nullptr)
            return nullptr;
        const int64_t offset = static_cast<int64_t>(dataOffset) + (p - 1) * sampleSize;
        if (offset < 0 || offset + sampleSize > storageEnd - storageBegin)
            return nullptr;
        return storageBegin + offset;
    }

    int32_t sampleSize;
    int64_t start;
    uint8_t* storageBegin;
    uint8_t* storageEnd;
    uint32_t dataOffset = 0;
    int64_t recordLength;
};

bool writeFilePoint(FILE* file, int32_t byteCount, uint32_t point, uint32_t checksum[2])
{
    uint8_t bytes[4];
    const size_t n = byteCount == 4 ? 4 : 2;
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(point >> (8 * (n - 1 - i)));
    return fwriteCsumByte(bytes, 1, n, file, checksum, 0) == n;
}

// The file's data: leading fill once the first point is known (it is the fill
// when the data starts at point 1), then the points in arrival order.
class FileSink : public PointSink {
public:
    FileSink(FILE* file, int32_t byteCount, int32_t start, uint32_t checksum[2])
        : file(file), byteCount(byteCount), start(start), checksum(checksum)
    {
    }
    void data(int64_t, uint32_t point) override
    {
        if (!leadWritten)
            lead(start == 1 ? point : nullPoint(byteCount));
        ok = writeFilePoint(file, byteCount, point, checksum) && ok;
        last = point;
    }
    // start + 15 points: the 16 guard points and those before the data.
    void lead(uint32_t fill)
    {
        leadWritten = true;
        for (int64_t k = 0; k < int64_t{start} + kGuardPoints - 1; ++k)
            ok = writeFilePoint(file, byteCount, fill, checksum) && ok;
    }
    FILE* file;
    int32_t byteCount;
    int32_t start;
    uint32_t* checksum;
    bool leadWritten = false;
    bool ok = true;
    uint32_t last = 0;
};

// Reads the command's data a step at a time into the sink: at most pointCount
// points are taken, the rest of the data is dropped once more arrived. Answers
// the points that arrived (with those past pointCount in the step that brought
// them); *endedEarly when a block ended before its length.
int64_t readPoints(const GpibWfmInContext& in, PointSink& sink, uint32_t binFmt, uint32_t byteOrder,
                   int32_t byteCount, int64_t pointCount, int64_t room, bool toFile, bool* endedEarly)
{
    int64_t received = 0;
    // A point split across two steps waits here for its other bytes.
    uint8_t carry[4];
    int32_t carried = 0;
    auto take = [&](uint32_t point) {
        ++received;
        if (received <= pointCount)
            sink.data(received, point);
    };
    // The first step is the one the argument parsed; numbers go on only when it filled.
    bool more = in.block != nullptr || in.numbers->storedCount() == in.numbers->arraySize();
    for (;;) {
        if (in.block != nullptr) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(in.block->getCurrBlkPtr());
            const int32_t length = bytes != nullptr ? in.block->dataLength() : 0;
            for (int32_t i = 0; i < length; ++i) {
                carry[carried++] = bytes[i];
                if (carried == byteCount) {
                    carried = 0;
                    take(pointFromBytes(carry, binFmt, byteOrder, byteCount));
                }
            }
        } else {
            for (int32_t i = 0; i < in.numbers->storedCount(); ++i)
                take(pointFromNumber(in.numbers->data()[i], byteCount));
        }
        if (received > pointCount) {
            if (!toFile && received > room)
                raise(in, kErrCurveTooLong);
            if (toFile || pointCount < room)
                raise(in, kErrTooManyPoints);
            discardRest(in);
            return received;
        }
        if (in.block != nullptr) {
            const BlockWfmInStateSrun state = in.block->parseState();
            *endedEarly = *endedEarly || state == BlockWfmFailedSrun;
            if (state != BlockWfmReadSrun)
                return received;
            if (in.block->readNextBlockChunk(in.driver, curveStatus()) == BlockWfmTooLargeSrun)
                raise(in, kErrTooManyPoints);
        } else {
            if (!more)
                return received;
            more = in.numbers->readNextAsciiChunk(in.driver, curveStatus()) != 0;
            if (!checkAsciiParseSuccessStatus())
                return received;
        }
    }
}

}  // namespace

void gpibCurveInTransferBegin(const GpibWfmInContext& in)
{
    gpibWfmTransferBegin(GpibWfmOutContext{});
    std::lock_guard<std::mutex> guard(contextLock);
    inContext = in;
    curveStatus().setSuccess();
}

void gpibCurveInTransferEnd()
{
    {
        std::lock_guard<std::mutex> guard(contextLock);
        inContext = GpibWfmInContext{};
    }
    gpibWfmTransferEnd();
}

bool nullFillRemainingPoints(FILE* file, int32_t byteCount, int64_t count, uint32_t checksum[2])
{
    bool ok = true;
    for (int64_t k = 0; k < count; ++k)
        ok = writeFilePoint(file, byteCount, nullPoint(byteCount), checksum) && ok;
    return ok;
}

bool checkAsciiParseSuccessStatus()
{
    if (curveStatus().isSuccess())
        return true;
    const GpibWfmInContext in = currentIn();
    if (in.numbers != nullptr && in.driver != nullptr)
        in.numbers->eatRestOfData(in.driver);
    if (in.cp != nullptr)
        raise(in, kErrInvalidNumeric);
    return false;
}

int32_t gpibReadCurveData(WfmFacade* set, FILE* file, uint32_t encoding, uint32_t binFmt, uint32_t byteOrder,
                          int32_t byteNr, int32_t pointsToRead, int32_t announced, int32_t start,
                          uint32_t checksum[2])
{
    const GpibWfmInContext in = currentIn();
    if (in.cp == nullptr || in.driver == nullptr || (in.block == nullptr && in.numbers == nullptr)) {
        SYS_logMsg("gpibReadCurveData: no curve command is being served (%d points announced)\n", announced);
        return -1;
    }
    auto refuse = [&] {
        raise(in, kErrPreambleInconsistent);
        // The data first, by its own framing (a block may hold line feeds), then
        // whatever else the message holds.
        discardRest(in);
        in.driver->resync();
        return 1;
    };
    const bool ascii = encoding == kAscii;
    if (byteNr == 8 || (ascii && in.numbers == nullptr) || (!ascii && in.block == nullptr))
        return refuse();
    if (set == nullptr) {
        // A refused command's data: read and dropped.
        discardRest(in);
        return 0;
    }
    const ExpFormatType format = set->getExplicitDimensionFormat(0, 0);
    const bool formatFits = (format == EXPLICIT_INT16 && (byteNr == 1 || byteNr == 2)) ||
                            (format == EXPLICIT_FP32 && byteNr == 4);
    if (!formatFits)
        return refuse();
    const int32_t sampleSize = byteNr == 4 ? 4 : 2;
    const int64_t pointCount = std::max<int32_t>(pointsToRead, 0);
    bool endedEarly = false;

    if (file == nullptr) {
        RecordSink record(set, sampleSize, start);
        const int64_t room = record.length() - start + 1;
        const int64_t received =
            readPoints(in, record, binFmt, byteOrder, byteNr, pointCount, room, false, &endedEarly);
        if (received < pointCount || endedEarly || (received == pointCount && announced > pointCount))
            raise(in, kErrTooFewPoints);
        // Guard points: the charge points around the record repeat its end points.
        if (received >= pointCount && pointCount > 0 && int64_t{start} + pointCount - 1 == record.length()) {
            uint32_t last = 0, first = 0;
            if (record.get(record.length(), &last) && !(record.get(record.length() + 1, &first) && first == last))
                for (int32_t k = 1; k <= kGuardPoints; ++k)
                    record.put(record.length() + k, last);
        }
        if (start == 1 && received > 0) {
            uint32_t first = 0, before = 0;
            if (record.get(1, &first) && !(record.get(0, &before) && before == first))
                for (int32_t k = 0; k < kGuardPoints; ++k)
                    record.put(-k, first);
        }
        return 0;
    }

    // A file: end + 32 points, whatever arrives.
    uint32_t none[2] = {};
    uint32_t* sum = checksum != nullptr ? checksum : none;
    if (start < 1 || pointCount != announced || int64_t{start} + pointCount - 1 > set->getRecordLength(0, 0)) {
        SYS_logMsg("gpibReadCurveData: file curve of %d points from %d refused\n", announced, start);
        discardRest(in);
        return -1;
    }
    const int64_t last = int64_t{start} + pointCount - 1;
    // The file's header describes the set's whole record: the file holds all of
    // it, so the data's end is the record's end.
    const int64_t end = std::max<int64_t>(last, set->getRecordLength(0, 0));
    FileSink sink(file, byteNr, start, sum);
    const int64_t received =
        readPoints(in, sink, binFmt, byteOrder, byteNr, pointCount, pointCount, true, &endedEarly);
    if (!sink.leadWritten)
        sink.lead(nullPoint(byteNr));
    const int64_t stored = std::min(received, pointCount);
    const bool complete = stored == pointCount && !endedEarly;
    const uint32_t trailing = complete && last == end ? sink.last : nullPoint(byteNr);
    bool ok = sink.ok;
    // The points that never came, then the fill after the data.
    if (stored < pointCount || endedEarly) {
        ok = nullFillRemainingPoints(file, byteNr, pointCount - stored, sum) && ok;
        raise(in, kErrTooFewPoints);
    }
    for (int64_t k = 0; k < end - last + kGuardPoints; ++k)
        ok = writeFilePoint(file, byteNr, trailing, sum) && ok;
    return ok ? 0 : -2;
}
