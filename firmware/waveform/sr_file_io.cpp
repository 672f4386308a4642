/*
 * Adds two things to plain stdio streams: a large buffer of their own and a running byte sum kept
 * by the caller. A stream opened through srfopen or srfdopen is read and written with the checksum
 * calls and must end in srfclose, which gets the same buffer holder back so that the buffer can be
 * freed. The checksum calls share no state except the two words passed in, so one sum can run over
 * many small fields. The second half is shell tests, which build a small waveform set, exercise
 * it, print to the console and delete it again.
 */
#include "waveform/sr_file_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shellSym.h"
#include "vxfs.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_curves.h"

uint32_t BUFFER_SIZE = 0x100000;

// Joins the two words into one number: high 1 and low 5 give 0x100000005.
uint64_t srCsumValue(const uint32_t checksum[2])
{
    return (static_cast<uint64_t>(checksum[kCsumHigh]) << 32) | checksum[kCsumLow];
}

// The sum is formed in 64 bits so that a carry out of the low word reaches the high one: {0,
// 0xFFFFFFFF} plus 1 becomes {1, 0}.
void srCsumAdd(uint32_t checksum[2], uint64_t amount)
{
    const uint64_t sum = srCsumValue(checksum) + amount;
    checksum[kCsumHigh] = static_cast<uint32_t>(sum >> 32);
    checksum[kCsumLow] = static_cast<uint32_t>(sum);
}

namespace {

// A plain sum of bytes does not depend on their order, so reversing the bytes inside an item
// leaves the result unchanged.
uint64_t byteSum(const void* buffer, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint64_t sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += p[i];
    return sum;
}

}  // namespace

// The buffer must have room for size * count bytes, since the swap and the sum both run over the
// full requested length and not over the items actually read.
size_t freadCsumByte(void* buffer, size_t size, size_t count, FILE* stream, uint32_t checksum[2], int swap)
{
    const size_t done = std::fread(buffer, size, count, stream);
    if (swap != 0 && (size == 2 || size == 4 || size == 8)) {
        // Reverses each item in place: the four bytes 01 02 03 04 become 04 03 02 01.
        auto* p = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < count; ++i, p += size)
            std::reverse(p, p + size);
    }
    // The whole requested length counts, read or not: callers must check the count.
    srCsumAdd(checksum, byteSum(buffer, size * count));
    return done;
}

size_t fwriteCsumByte(const void* buffer, size_t size, size_t count, FILE* stream, uint32_t checksum[2], int)
{
    if (size == 0 || count == 0)   // an empty record may have no buffer at all
        return 0;
    // As in the reading call, the sum grows by the full length even after a short write, so a
    // fault shows in the returned count and not in the checksum.
    const size_t done = std::fwrite(buffer, size, count, stream);
    srCsumAdd(checksum, byteSum(buffer, size * count));
    return done;
}

namespace {

// Must run before any other operation on the stream, because setvbuf is only allowed then. The
// stream goes on using the buffer until it is closed, so its address is handed out through
// bufferHolder for srfclose to free.
FILE* attachBuffer(FILE* stream, void** bufferHolder)
{
    void* buffer = std::malloc(BUFFER_SIZE);
    *bufferHolder = buffer;
    if (buffer != nullptr)
        std::setvbuf(stream, static_cast<char*>(buffer), _IOFBF, BUFFER_SIZE);
    return stream;
}

}  // namespace

FILE* srfopen(const char* path, const char* mode, void** bufferHolder)
{
    FILE* stream = vxfsFopen(path, mode);
    return stream == nullptr ? nullptr : attachBuffer(stream, bufferHolder);
}

FILE* srfdopen(int fd, const char* mode, void** bufferHolder)
{
    FILE* stream = vxfsFdopen(fd, mode);
    return stream == nullptr ? nullptr : attachBuffer(stream, bufferHolder);
}

int srfclose(FILE* stream, void** bufferHolder)
{
    std::fflush(stream);
    const int result = std::fclose(stream);
    // The buffer goes only after the stream that used it is closed.
    if (bufferHolder != nullptr) {
        std::free(*bufferHolder);
        *bufferHolder = nullptr;
    }
    return result;
}

// ---- Shell tests.

namespace {

// Returns 0 for a value that is none of the listed formats; the test relies on that to reject a
// bad shell argument before casting it to the enum.
uint32_t bytesPerPointOf(intptr_t format)
{
    switch (format) {
    case EXPLICIT_INT16: return 2;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: return 4;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64: return 8;
    default: return 0;
    }
}

// Each sample is copied out with memcpy, so the byte storage is never read through a pointer of
// another type. The index i counts samples, not bytes.
void printSample(ExpFormatType format, const uint8_t* storage, unsigned long i)
{
    switch (format) {
    case EXPLICIT_INT16: {
        int16_t v;
        std::memcpy(&v, storage + i * 2, 2);
        std::printf("   *** buffer[%lu] = %d\n", i, v);
        break;
    }
    case EXPLICIT_INT32: {
        int32_t v;
        std::memcpy(&v, storage + i * 4, 4);
        std::printf("   *** buffer[%lu] = %ld\n", i, static_cast<long>(v));
        break;
    }
    case EXPLICIT_UINT32: {
        uint32_t v;
        std::memcpy(&v, storage + i * 4, 4);
        std::printf("   *** buffer[%lu] = %lu\n", i, static_cast<unsigned long>(v));
        break;
    }
    case EXPLICIT_UINT64: {
        uint64_t v;
        std::memcpy(&v, storage + i * 8, 8);
        // Printed as two hexadecimal halves, each padded with blanks to eight places, so
        // 0x100000002 shows a 1 and a 2 with blanks before each.
        std::printf("   *** buffer[%lu] = %8lx%8lx\n", i, static_cast<unsigned long>(v >> 32),
                    static_cast<unsigned long>(v & 0xFFFFFFFFu));
        break;
    }
    case EXPLICIT_FP32: {
        float v;
        std::memcpy(&v, storage + i * 4, 4);
        std::printf("   *** buffer[%lu] = %e\n", i, static_cast<double>(v));
        break;
    }
    case EXPLICIT_FP64: {
        double v;
        std::memcpy(&v, storage + i * 8, 8);
        char text[64];
        std::snprintf(text, sizeof text, "%g", v);
        std::printf("   *** buffer[%lu] = %s\n", i, text);
        break;
    }
    default: break;
    }
}

}  // namespace

// Builds a set of one vector record over zeroed storage, fills it through initializeWaveformBuffer
// and prints a selection of the samples. The result is 0 on every path, so the outcome has to be
// read from the console.
intptr_t wfmTest_initWfmBufferVectorYT(intptr_t format, intptr_t recordLength, intptr_t initialValue)
{
    std::printf("*** ENTERING wfmTest_initWaveformBuffer...\n");
    const uint32_t bytesPerPoint = bytesPerPointOf(format);
    if (bytesPerPoint == 0) {
        std::printf("   !!! ERROR: unknown data format value\n");
        // No curve of an unknown format can be filled: nothing is made.
        std::printf("*** EXITING wfmTest_initWaveformBuffer...\n");
        return 0;
    }
    const auto fmt = static_cast<ExpFormatType>(format);
    // A negative length counts as 0 points; the test then runs with an empty curve and prints no
    // samples.
    const uint32_t points = recordLength > 0 ? static_cast<uint32_t>(recordLength) : 0;
    auto* set = new WfmFacade(WFMDATA_VECTOR, 1);
    set->setWaveformSizeAndOffsets(fmt, 16, points, 16, 0, 0, 0, 0);
    const size_t bytes = static_cast<size_t>(points) * bytesPerPoint;
    // At least one byte is requested, because calloc may return null for a size of zero and null
    // is taken as a failed allocation here.
    auto* storage = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (storage == nullptr) {
        delete set;
        std::printf("*** EXITING wfmTest_initWaveformBuffer...\n");
        return 0;
    }
    set->setBegOfCurveStorage(storage, 0, 0);
    set->setEndOfCurveStorage(storage + bytes, 0, 0);
    // The fill writes the record's null value: the initial value becomes it.
    const auto value = static_cast<int32_t>(initialValue);
    // The value is narrowed to the record's type: 70000 becomes 4464 in a 16-bit record. The
    // 64-bit integer format shares the 32-bit setter.
    if (fmt == EXPLICIT_INT16)
        set->setNValueINT16(static_cast<short>(value), 0, 0);
    else if (fmt == EXPLICIT_FP32 || fmt == EXPLICIT_FP64)
        set->setNValueFP32(static_cast<float>(value), 0, 0);
    else
        set->setNValueINT32(value, 0, 0);
    set->initializeWaveformBuffer(0, 0);
    // Shows every tenth sample: 25 points print the indexes 0, 10 and 20.
    for (unsigned long i = 0; i < points; i += 10)
        printSample(fmt, storage, i);
    // The set goes first because it still holds pointers into the storage.
    delete set;
    std::free(storage);
    std::printf("*** EXITING wfmTest_initWaveformBuffer...\n");
    return 0;
}

// Returns 3 for the vector and pixel map kinds it can build and 0 for the others. The display
// format is applied to the non-vector kinds and ignored for a vector.
intptr_t wfmTest_ImpDimAnyYT(intptr_t dataType, intptr_t displayFormat)
{
    switch (dataType) {
    case WFMDATA_VECTOR:
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: {
        WfmFacade set(static_cast<WfmDataType>(dataType), 1);
        set.setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 500, 16, 0, 0, 0, 0);
        if (dataType != WFMDATA_VECTOR)
            set.setPixMapDisplayFormat(static_cast<DisplayFormat>(displayFormat), 0);
        (void)set.getImplicitDimensionCnt(0);
        return 3;
    }
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST:
        std::printf("   !!! NOTE: This data type not supported yet\n");
        return 0;
    default:
        std::printf("   !!! ERROR: unknown or invalid waveform data type\n");
        return 0;
    }
}

intptr_t reportSizeOfCurveObject() { return static_cast<intptr_t>(sizeof(Curve)); }
intptr_t reportSizeOfWfmUpdateSpecObject() { return static_cast<intptr_t>(sizeof(WfmUpdateSpec)); }

SHELL_FUNC(wfmTest_initWfmBufferVectorYT);
SHELL_FUNC(wfmTest_ImpDimAnyYT);
SHELL_FUNC(reportSizeOfCurveObject);
SHELL_FUNC(reportSizeOfWfmUpdateSpecObject);
