#include "remote/commands/gpib_ship.h"

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "acquisition/std_double_text.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "paramdb/values/isdb_facade.h"
#include "platform/numeric/num_utils.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "remote/commands/waveform_ids.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

using namespace waveformIds;

uint32_t lastWfm_source = 0;

namespace {

constexpr int32_t kErrPreambleInconsistent = 533;

// The transfer contexts and who holds them.
std::mutex contextLock;
std::condition_variable contextFree;
bool contextHeld = false;
GpibWfmOutContext outContext;

int32_t sampleSizeOf(ExpFormatType format)
{
    switch (format) {
    case EXPLICIT_INT16: return 2;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: return 4;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64: return 8;
    case EXPLICIT_INVALID_FORMAT: return 0;
    }
    SYS_ASSERT(!"explicit dimension format above 6");
    return 0;
}

// Records hold each sample as a value of the host; it is loaded as one and its
// bytes are produced by shifts, so the wire is the same on every host.
uint64_t loadSample(const char* p, int32_t size)
{
    switch (size) {
    case 1: return static_cast<uint8_t>(*p);
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 8: {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
    SYS_ASSERT(!"sample size other than 1, 2, 4, 8");
    return 0;
}

bool isFloatEncoding(uint32_t encoding) { return encoding == WFMDATAfpBinary || encoding == WFMDATAsfpBinary; }

}  // namespace

void gpibWfmTransferBegin(const GpibWfmOutContext& out)
{
    std::unique_lock<std::mutex> hold(contextLock);
    contextFree.wait(hold, [] { return !contextHeld; });
    contextHeld = true;
    outContext = out;
}

void gpibWfmTransferEnd()
{
    {
        std::lock_guard<std::mutex> hold(contextLock);
        contextHeld = false;
        // What it pointed to belonged to the finished query.
        outContext = GpibWfmOutContext{};
    }
    contextFree.notify_one();
}

GpibWfmOutContext gpibWfmOutContext()
{
    std::lock_guard<std::mutex> hold(contextLock);
    return outContext;
}

void gpibSwizzleData(char* data, int32_t bytes, int32_t width)
{
    if (width <= 1)
        return;
    SYS_ASSERT(width == 2 || width == 4 || width == 8);
    for (int32_t at = 0; at + width <= bytes; at += width)
        for (int32_t i = 0, j = width - 1; i < j; ++i, --j)
            std::swap(data[at + i], data[at + j]);
}

void gpibCurveChunker(int32_t outputBytes, int32_t points, int32_t width, int32_t sampleSize, uint32_t encoding,
                      const char* source, char* destination)
{
    const bool positive = encoding == WFMDATArpBinary || encoding == WFMDATAsrpBinary;
    const bool reversed = encoding == WFMDATAsriBinary || encoding == WFMDATAsrpBinary || encoding == WFMDATAsfpBinary;
    if (isFloatEncoding(encoding)) {
        // The sender refuses other pairings before anything goes out.
        SYS_ASSERT(sampleSize == width);
    } else {
        SYS_ASSERT(positive || encoding == WFMDATAriBinary || encoding == WFMDATAfastest ||
                   encoding == WFMDATAsriBinary);
        SYS_ASSERT(!(positive && width == 4));
    }
    SYS_ASSERT(width == 1 || width == 2 || width == 4 || width == 8);
    for (int32_t i = 0; i < points && (i + 1) * width <= outputBytes; ++i) {
        const uint64_t sample = loadSample(source + static_cast<int64_t>(i) * sampleSize, sampleSize);
        // Width 1 keeps the sample's most significant byte; wider output keeps
        // its low width bytes.
        uint64_t value = width == 1 ? sample >> (8 * (sampleSize - 1)) : sample;
        if (positive && width <= 2)
            value ^= uint64_t{1} << (8 * width - 1);
        char* out = destination + static_cast<int64_t>(i) * width;
        for (int32_t b = 0; b < width; ++b) {
            const int32_t shift = 8 * (width - 1 - b);   // most significant first
            out[b] = static_cast<char>((value >> shift) & 0xFF);
        }
    }
    if (reversed)
        gpibSwizzleData(destination, outputBytes, width);
}

void gpibAsciiCurveChunker(int32_t points, int32_t, uint32_t width, int32_t sampleSize, const char* source,
                           char* text)
{
    char* at = text;
    for (int32_t i = 0; i < points; ++i) {
        const char* sample = source + static_cast<int64_t>(i) * sampleSize;
        // Each point's text is built apart and bounded to its share of the buffer.
        char one[40];
        switch (width) {
        case 1:
            std::snprintf(one, sizeof one, "%d",
                          static_cast<int8_t>(loadSample(sample, sampleSize) >> (8 * (sampleSize - 1))));
            break;
        case 2: std::snprintf(one, sizeof one, "%d", static_cast<int16_t>(loadSample(sample, 2))); break;
        case 4: {
            const auto bits = static_cast<uint32_t>(loadSample(sample, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isnan(value))
                std::snprintf(one, sizeof one, "%.4E", 9.91E37);
            else if (std::isinf(value))
                std::snprintf(one, sizeof one, "%.4E", value < 0 ? -9.9E37 : 9.9E37);
            else
                printStdDouble(one, static_cast<double>(value));
            break;
        }
        case 8: lltoa(one, static_cast<long long>(loadSample(sample, 8)), 0); break;
        default: SYS_ASSERT(!"text curve width other than 1, 2, 4, 8"); return;
        }
        const size_t length = strnlen(one, NRF_WFM_POINT_TEXT_SRUN - 1);
        std::memcpy(at, one, length);
        at += length;
        *at++ = ',';
    }
    *at = '\0';
}

void gpibFormatEngValue(double value, const char* units, char* out)
{
    if (units == nullptr)
        units = "";
    if (value == 0.0) {
        std::snprintf(out, kGpibEngValueChars, "0.000%s", units);
        return;
    }
    const double e = std::log10(std::fabs(value));
    char prefix = '\0';
    double scale = 1.0;
    if (e < -12) {
        prefix = 'f';
        scale = 1e15;
    } else if (e < -9) {
        prefix = 'p';
        scale = 1e12;
    } else if (e < -6) {
        prefix = 'n';
        scale = 1e9;
    } else if (e < -3) {
        prefix = 'u';
        scale = 1e6;
    } else if (e < 0) {
        prefix = 'm';
        scale = 1e3;
    } else if (e < 3) {
    } else if (e < 6) {
        prefix = 'K';
        scale = 1e-3;
    } else if (e <= 9) {
        prefix = 'M';
        scale = 1e-6;
    } else {
        prefix = 'G';
        scale = 1e-9;
    }
    const double scaled = value * scale;
    const int decimals = std::fabs(scaled) < 10 ? 3 : std::fabs(scaled) < 100 ? 2 : 1;
    if (prefix != '\0')
        std::snprintf(out, kGpibEngValueChars, "%*.*f%c%s", 4 - decimals, decimals, scaled, prefix, units);
    else
        std::snprintf(out, kGpibEngValueChars, "%*.*f%s", 4 - decimals, decimals, scaled, units);
}

void gpibShipData(const WfmFacade* waveform, uint32_t encoding, int16_t width, int32_t, int32_t start, int32_t stop,
                  uint8_t continuation)
{
    const GpibWfmOutContext ctx = gpibWfmOutContext();
    SYS_ASSERT(waveform != nullptr);
    lastWfm_source = waveform->getSrSource();
    // A set without a waveform record (nothing was prepared for the source) goes
    // out as an empty record rather than stopping the transaction on its record.
    std::unique_ptr<WfmFacade> none;
    if (waveform->getNumberOfWaveformsInSet() == 0) {
        none = std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1);
        none->setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, 0, 0, 0, 0, 0, 0);
        waveform = none.get();
    }
    if (ctx.cp == nullptr || ctx.driver == nullptr || ctx.outputList == nullptr) {
        SYS_logMsg("gpibShipData: no curve query waits; nothing sent\n");
        return;
    }

    int64_t n = waveform->getRecordLength(0, 0);
    const WfmDataType kind = waveform->getWaveformDataType(0);
    const bool twoDimensional = kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR;
    if (twoDimensional)
        n = waveform->getImplicitDimensionSize(0, 0);
    // A range below the record is read from its first point: nothing before the
    // record's data goes out.
    int64_t first = std::min<int64_t>(std::max(start, 1), n);
    int64_t last = std::min<int64_t>(std::max(stop, 1), n);
    if (first > last)
        std::swap(first, last);
    int64_t count = n > 0 ? last - first + 1 : 0;
    int64_t rows = 1;
    if (twoDimensional) {
        rows = waveform->getImplicitDimensionSize(1, 0);
        count *= rows;
    }
    if (n <= 0)
        first = 1;

    int32_t frames = 1;
    int32_t firstFrame = 0;
    if (waveform->getWaveformSetType() == 1) {
        const int32_t acquired = static_cast<int32_t>(waveform->getNumberOfAcquiredTrevanishs(0));
        const int32_t available = acquired > 0 ? acquired : 1;
        int32_t a = std::min(std::max(dbCheckPoint->getLong(saveRecallWfm_dataFrameStart, dbErrorAssert, 0), 1),
                             available) - 1;
        int32_t b = std::min(std::max(dbCheckPoint->getLong(saveRecallWfm_dataFrameStop, dbErrorAssert, 0), 1),
                             available) - 1;
        if (a > b)
            std::swap(a, b);
        firstFrame = a;
        frames = b - a + 1;
    }

    const int32_t sampleSize = sampleSizeOf(waveform->getExplicitDimensionFormat(0, 0));
    if (isFloatEncoding(encoding) && sampleSize != width) {
        // The converter would leave the chunk unwritten: refuse before any byte.
        gpibReportEvent(ctx.cp, ctx.driver, kErrPreambleInconsistent, nullptr);
        return;
    }
    auto* storage = static_cast<char*>(waveform->getBegOfCurveStorage(static_cast<uint32_t>(firstFrame), 0));
    if (storage == nullptr)
        count = 0;   // a record without storage has no points to send
    // No points are read from a record without storage; the response still
    // wants a place to read from.
    static char noPoints[8];
    char* data = storage == nullptr ? noPoints
                                    : storage + waveform->getCurveDataOffsetInBytes(static_cast<uint32_t>(firstFrame), 0) +
                                          (first - 1) * sampleSize * rows;
    const int32_t frameStride =
        storage == nullptr ? 0 : static_cast<int32_t>(waveform->getEndOfCurveBufferOffsetInBytes(static_cast<uint32_t>(firstFrame), 0));

    ParseStatusSrun status;
    DTO* response = nullptr;
    if (encoding == WFMDATAascii) {
        response = new NrfWfmDTO(data, GpibWfmAsciiChunkSize, static_cast<int32_t>(count), static_cast<uint32_t>(width),
                                 sampleSize, frames, frameStride, &gpibAsciiCurveChunker);
    } else if (encoding == WFMDATAfastest || encoding == WFMDATAriBinary || encoding == WFMDATArpBinary ||
               encoding == WFMDATAfpBinary || encoding == WFMDATAsriBinary || encoding == WFMDATAsrpBinary ||
               encoding == WFMDATAsfpBinary) {
        response = new BlockWfmDTO(data, static_cast<int32_t>(count * width), GpibWfmChunkSize, static_cast<int32_t>(count),
                                   width, sampleSize, encoding, frames, frameStride, &gpibCurveChunker);
    } else {
        SYS_ASSERT(!"curve encoding unknown");
        return;
    }
    response->makeDynamic();
    ctx.outputList->add(response, status);
    SYS_ASSERT(status.isSuccess());

    // The query's response goes out here; the processor writes no second one.
    ctx.cp->answerSent = 1;
    HeaderSrun* header = ctx.header;
    if (continuation != 0) {
        header = nullptr;
        ctx.cp->responsePending = FalseSrun;
        if (encoding == WFMDATAascii && count > 0)
            ctx.driver->putChr(',');
    }
    ctx.cp->outputHeaderAndParameters(header, ctx.inputList, ctx.outputList, ctx.driver, status, FalseSrun);
    SYS_ASSERT(status.isSuccess());
}
