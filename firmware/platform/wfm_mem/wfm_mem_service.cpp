#include "platform/wfm_mem_service.h"

#include <cstdio>

#include "dbgLib.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "sysLib.h"
#include "vmLib.h"
#include "vxfs.h"

UINT32 ppc740HwResetAddress = 0xFFFEFF40;
SHELL_VAR(ppc740HwResetAddress);

namespace {

constexpr long kCurveFileHeaderBytes = 820;
constexpr long kCurveRowBytes = PIXMAP_CURVE_COLS * 8;

// Platform enumeration codes (ascending) and the identifiers they translate to.
const int32_t FelmoraEnums[] = {0};
const int16_t QrsIDs[] = {0};
constexpr int kTranslations = sizeof FelmoraEnums / sizeof FelmoraEnums[0];

}  // namespace

void writeProtectMemory(char* start, long size)
{
    long pageSize = vmPageSizeGet();
    if (reinterpret_cast<intptr_t>(start) + size < 0) {
        std::printf("writeProtectMemory: didn't run vmStateSet\n");
    } else {
        long offset = static_cast<long>(reinterpret_cast<uintptr_t>(start) % static_cast<uintptr_t>(pageSize));
        start += offset;
        size = ((size - offset) / pageSize) * pageSize;
        std::printf("writeProtectMemory: setting page state\n");
        std::printf("writeProtectMemory: startAddr = %lx; size = %lx\n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(start)), static_cast<unsigned long>(size));
        STATUS status = vmStateSet(nullptr, start, static_cast<int>(size), VM_STATE_MASK_WRITABLE, VM_STATE_WRITABLE_NOT);
        std::printf("writeProtectMemory: status == %d\n", status);
    }
    std::printf("writeProtectMemory: Exiting\n");
    std::fflush(stdout);
}

void sw740Reset()
{
    std::printf("\n\n*** Performing a soft reset... ***\n\n\n");
    std::fflush(stdout);
    hwBreakClear(0);
    sysToMonitor(2);
}

void hw740Reset()
{
    SYS_logMsg("\n\n*** Performing a hard reset... ***\n\n\n");
    sysBusWrite8(ppc740HwResetAddress, 1);
}

void wfmDumpCalvixPixMapCurveBuffer(const uint64_t* buffer, const char* fileName)
{
    if (!fileName)
        return;
    FILE* out = vxfsFopen(fileName, "wb");
    if (!out)
        return;
    for (int row = 0; row < PIXMAP_CURVE_ROWS; ++row) {
        for (int col = 0; col < PIXMAP_CURVE_COLS; ++col)
            std::fprintf(out, "%3lu ", static_cast<unsigned long>(
                                           static_cast<uint32_t>(buffer[row * PIXMAP_CURVE_COLS + col])));
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

void wfmDumpPixMapCurveDataFromFile(const char* inName, int dump, const char* outName)
{
    FILE* in = inName ? vxfsFopen(inName, "rb") : nullptr;
    FILE* out = outName ? vxfsFopen(outName, "wb") : nullptr;
    if (in && out && dump) {
        unsigned char row[kCurveRowBytes];
        for (int r = 0; r < PIXMAP_CURVE_ROWS; ++r) {
            if (std::fseek(in, kCurveFileHeaderBytes + r * kCurveRowBytes, SEEK_SET) != 0 ||
                std::fread(row, 1, sizeof row, in) != sizeof row)
                break;   // the file ends inside the curve
            for (int col = 0; col < PIXMAP_CURVE_COLS; ++col) {
                const unsigned char* e = row + 8 * col + 4;   // lower half of a big-endian entry
                uint32_t value = (uint32_t{e[0]} << 24) | (uint32_t{e[1]} << 16) | (uint32_t{e[2]} << 8) | e[3];
                std::fprintf(out, "%10lu ", static_cast<unsigned long>(value));
            }
            std::fprintf(out, "\n");
        }
    }
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

int translateCalvix2Qrs(int32_t code)
{
    int low = 0;
    int high = kTranslations - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        if (FelmoraEnums[mid] == code)
            return QrsIDs[mid];
        if (FelmoraEnums[mid] < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

SHELL_FUNC(writeProtectMemory);
SHELL_FUNC(sw740Reset);
SHELL_FUNC(hw740Reset);
SHELL_FUNC(wfmDumpCalvixPixMapCurveBuffer);
SHELL_FUNC(wfmDumpPixMapCurveDataFromFile);
SHELL_FUNC(translateCalvix2Qrs);
