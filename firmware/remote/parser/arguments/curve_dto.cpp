#include "remote/parser/arguments/curve_dto.h"

#include <algorithm>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

// Bytes per run when the rest of a curve is thrown away.
constexpr int32_t kEatRun = 1024;

}  // namespace

// ---- NrfWfmDTO

NrfWfmDTO::NrfWfmDTO(const char* source, int32_t chunkSize, int32_t pointsPerRecord, uint32_t passThrough,
                     int32_t sourceBytesPerSample, int32_t records, int32_t recordDistance, NrfWfmConvertSrun convert)
    : NrfDTO(0.0, IntegerOutputSrun),
      source(source),
      chunkSize(chunkSize),
      passThrough(passThrough),
      pointsPerRecord(pointsPerRecord),
      sourceBytesPerSample(sourceBytesPerSample),
      records(records),
      recordDistance(recordDistance),
      convert(convert)
{
    SYS_ASSERT(convert != nullptr && records >= 0 && pointsPerRecord >= 0);
}

void NrfWfmDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing a curve without a driver");
    status.setSuccess();
    if (pointsPerRecord == 0 || records == 0) {
        outputComplete();
        return;
    }
    SYS_ASSERT(chunkSize > 0 && source != nullptr);
    const size_t room = static_cast<size_t>(chunkSize) * NRF_WFM_POINT_TEXT_SRUN + 1;
    char* text = static_cast<char*>(GpibMalloc(room));
    if (text == nullptr) {
        status.setError(225, "Out of memory", nullptr);
        return;
    }
    const char* recordStart = source;
    for (int32_t r = 0; r < records; ++r) {
        const char* position = recordStart;
        for (int32_t left = pointsPerRecord; left > 0;) {
            const int32_t n = std::min(chunkSize, left);
            text[0] = '\0';
            convert(n, n, passThrough, sourceBytesPerSample, position, text);
            auto length = static_cast<int32_t>(strnlen(text, room));
            left -= n;
            // No "," after the very last point.
            if (left == 0 && r == records - 1 && length > 0)
                --length;
            driver->putBufCopy(text, length);
            position += static_cast<int64_t>(n) * sourceBytesPerSample;
        }
        recordStart += recordDistance;
    }
    GpibFree(text);
    status.setSuccess();
}

// ---- NrfWfmInDTO

NrfWfmInDTO::NrfWfmInDTO(int32_t capacity, NumericOutputTypesSrun format) : NrfArrayDTO(capacity, format) {}

void NrfWfmInDTO::storeForRepetition(ParseStatusSrun& status)
{
    NrfArrayDTO::storeForRepetition(status);
    if (!status.isSuccess())
        return;
    ++pointsParsed;
    if (storedCount() == arraySize())
        status.setError(100, "Too much data", nullptr);
}

void NrfWfmInDTO::parseToPDUS(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    // A new unit's count starts with its first chunk.
    pointsParsed = storedCount();
    driver->skipWhiteSpace();
    const DriverMsgSrun next = driver->peek();
    if (next.isPMT() == TrueSrun || next.isChar(';') || next.isChar(',')) {
        status.setSuccess();
        return;
    }
    if (next.getType() == CharMsgSrun)
        return;   // more numbers: readNextAsciiChunk reads them
    driver->consumeMsg();
    status.setEvent(next);
}

int NrfWfmInDTO::readNextAsciiChunk(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    initializeForRepetition();
    status.setSuccess();
    for (;;) {
        driver->skipWhiteSpace();
        const DriverMsgSrun next = driver->peek();
        if (!next.isChar(',')) {
            if (next.isPMT() == TrueSrun || next.isChar(';'))
                return 0;
            if (next.getType() == CharMsgSrun) {
                status.setError(121, nullptr, nullptr);
                return 0;
            }
            driver->consumeMsg();
            status.setEvent(next);
            return 0;
        }
        driver->consumeMsg();
        driver->skipWhiteSpace();
        NrfDTO::parse(driver, status, nullptr);
        if (status.isFailure()) {
            status.setError(104, "Unrecognized NRf data", nullptr);
            return 0;
        }
        if (!status.isSuccess())
            return 0;
        storeForRepetition(status);
        if (status.isErrorType(100)) {
            status.setSuccess();
            return 1;
        }
        if (!status.isSuccess())
            return 0;
    }
}

void NrfWfmInDTO::eatRestOfData(DriverSrun* driver)
{
    SYS_ASSERT(driver != nullptr);
    char* run = static_cast<char*>(GpibMalloc(kEatRun));
    for (;;) {
        const DriverMsgSrun next = driver->peek();
        if (next.isPMT() == TrueSrun)
            break;
        if (run == nullptr) {
            // No buffer: drop the bytes one at a time.
            if (next.getType() != CharMsgSrun)
                break;
            driver->consumeMsg();
            continue;
        }
        if (driver->getBuf(run, kEatRun, ParserCharacterSetsSrun, CC_ANY_SRUN, TrueSrun, FalseSrun) < kEatRun)
            break;
    }
    GpibFree(run);
}
