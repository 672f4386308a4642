/*
 * Builds a two-dimensional hit map from sample transfers. moveWfmDBreset derives from the timebase
 * how samples map to columns and stores this in wfmDBsetup; moveZizIRData reads that record to
 * walk across the map while it drains an open transfer, so the reset must run again when the
 * timebase changes. In equivalent time the samples of one acquisition may lie more than a column
 * apart, and the walk then advances by a whole stride plus an accumulated fraction.
 */
#include "acquisition/move_zizir.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

WfmDBsetup wfmDBsetup = {};
int32_t xtryfracStride = 0;

extern int32_t moveAcqFFDebug;

namespace {

// The counter is a value of the host, as every reader of the map (math, measurements,
// masks, display, the curve transfer and the waveform files) loads it.
void incrementCell(uint8_t* cell)
{
    uint64_t count;
    std::memcpy(&count, cell, sizeof count);
    ++count;
    std::memcpy(cell, &count, sizeof count);
}

}  // namespace

void moveWfmDBreset()
{
    WfmDBsetup& s = wfmDBsetup;
    // Samples per column, at 50 columns per unit of viewSize: 5000 samples and a viewSize of 10
    // give 10.
    double d = tSetup.recLength / (tSetup.viewSize * 50.0);
    s.pointDensityRL = static_cast<int32_t>(std::trunc(d));
    int32_t stride = 1;
    if (acqSetup.acqType != ACQ_TYPE_ET) {
        s.pointDensity = static_cast<int32_t>(std::trunc(d));
        s.fracStride = 0.0f;
        if (moveAcqFFDebug < 0) {
            std::printf("  moveWfmDBreset RT: recLength %ld viewSize %f, etRatio %d, ilvRatio %d \n",
                        static_cast<long>(tSetup.recLength), tSetup.viewSize, tSetup.etRatio, tSetup.ilvRatio);
            std::printf("                   : pointDensityRL %d pointDensity %d d %f\n", s.pointDensityRL,
                        s.pointDensity, d);
        }
    } else {
        d = tSetup.etRatio != 0 ? d / tSetup.etRatio : d;
        s.pointDensity = std::max(1, static_cast<int32_t>(std::trunc(d)));
        // Continuing with etRatio 25, d is 0.4: one sample per column, then 1 / 0.4 = 2.5 columns
        // per sample, split into stride 2 and fracStride 0.5.
        const double f = 1.0 / d;
        if (f >= 1.0) {
            stride = static_cast<int32_t>(std::trunc(f));
            s.fracStride = static_cast<float>(f - stride);
        } else {
            s.fracStride = 0.0f;
        }
        // Whole pre-charge samples per acquisition: 50 points at etRatio 20 give 2, which stand
        // for 40 record points; moveZizIRData makes up the other 10.
        const int32_t et = tSetup.etRatio != 0 ? tSetup.preChargePoints / tSetup.etRatio : 0;
        s.ptsToMoveET = static_cast<int16_t>(std::max(0, et));
        s.ptsToMoveRL = static_cast<int16_t>(std::max(0, s.ptsToMoveET * tSetup.etRatio));
        if (moveAcqFFDebug < 0) {
            std::printf("  moveWfmDBreset ET: recLength %ld viewSize %f, etRatio %d, ilvRatio %d \n",
                        static_cast<long>(tSetup.recLength), tSetup.viewSize, tSetup.etRatio, tSetup.ilvRatio);
            std::printf("                   : pointDensityRL %d pointDensity %d d %f\n", s.pointDensityRL,
                        s.pointDensity, d);
            std::printf("                   : stride %d, fracStride %f\n", stride, static_cast<double>(s.fracStride));
            std::printf("                   : ptsToMoveET %d ptsToMoveRL %d\n", s.ptsToMoveET, s.ptsToMoveRL);
        }
    }
    s.colOffset = WFMDB_ROWS * stride;
    // Centres the view: a viewSize of 8 uses 400 columns and starts at column 50. A view wider
    // than the map would make this negative.
    s.colStart = (WFMDB_COLUMNS - static_cast<int32_t>(std::trunc(tSetup.viewSize * 50.0))) / 2;
    if (!(wfmDBsetup.colStart >= 0))
        __assert("Assertion failed: wfmDBsetup.colStart >= 0, file ../src/moveZizIR.cpp, line 164\n");
    if (moveAcqFFDebug < 0)
        std::printf("                   : colOffset %d colStart %d\n", s.colOffset, s.colStart);
}

int32_t moveZizIRData(uint8_t* map, int32_t points, int32_t bin)
{
    const WfmDBsetup& s = wfmDBsetup;
    uint8_t* const mapEnd = map + WFMDB_MAP_BYTES;
    uint8_t* p = map + static_cast<std::ptrdiff_t>(WFMDB_COLUMN_BYTES) * s.colStart;
    int32_t leftInColumn = s.pointDensity;
    double a = 0.0;
    int32_t skip = 0;
    const bool et = acqSetup.acqType == ACQ_TYPE_ET;
    if (moveAcqFFDebug > 0)
        std::printf("moveZizIRData: wfmBuff %p  pntsToProcess %ld  etBin %d\n", static_cast<void*>(map),
                    static_cast<long>(points), bin);
    if (et) {
        // e becomes the distance in record points of the first kept sample from the end of the
        // pre-charge. With 50 points and etRatio 20, bin 3 gives 3 + 40 - 50 = -7, so one more
        // sample is skipped and e becomes 13.
        int32_t e = bin + s.ptsToMoveRL - tSetup.preChargePoints;
        skip = s.ptsToMoveET;
        if (e < 0) {
            skip += 1;
            e += tSetup.etRatio;
        }
        if (e > 0 && s.pointDensityRL > 0)
            p += static_cast<std::ptrdiff_t>(WFMDB_COLUMN_BYTES) * (e / s.pointDensityRL);
        if (s.fracStride > 0.0f) {
            // At exactly one half, the starting phase follows from the half of the column that e
            // falls in. Other fractions alternate between starting at 0 and at fracStride from
            // call to call.
            if (s.fracStride == 0.5f) {
                if (s.pointDensityRL > 0 && e % s.pointDensityRL >= static_cast<int32_t>(0.5 * s.pointDensityRL))
                    a = 0.5;
            } else {
                if (xtryfracStride)
                    a = s.fracStride;
                xtryfracStride = !xtryfracStride;
            }
        }
        if (moveAcqFFDebug > 0)
            std::printf("moveZizIRData: etBin %d, etBinNew %ld, preChargeSkip %d, pixCol %ld, etBinRem %ld\n", bin,
                        static_cast<long>(e), skip, static_cast<long>((p - map) / WFMDB_COLUMN_BYTES),
                        static_cast<long>(s.pointDensityRL > 0 ? e % s.pointDensityRL : 0));
    } else {
        skip = tSetup.preChargePoints;
    }
    if (moveAcqFFDebug > 0)
        --moveAcqFFDebug;

    int32_t counted = 0;
    for (int32_t delivered = 0; delivered < points;) {
        uint16_t* piece = nullptr;
        const int32_t got = acqWfmDmaGet(&piece);
        if (got <= 0)
            break;
        delivered += got;
        int32_t k = std::min(skip, got);
        skip = 0;
        for (; k < got && p < mapEnd; ++k) {
            const auto sample = static_cast<int16_t>(piece[k]);
            // The 8-bit wrap folds both overflows into one test: an upper byte of 127 gives 228
            // and one of -128 gives 227, both above 199 and dropped.
            const auto r = static_cast<uint8_t>(99 - (sample >> 8));
            if (r <= WFMDB_ROWS - 1) {
                incrementCell(p + 8 * r);
                ++counted;
            }
            if (--leftInColumn == 0) {
                leftInColumn = s.pointDensity;
                p += static_cast<std::ptrdiff_t>(s.colOffset) * 8;
                if (s.fracStride > 0.0f) {
                    // With fracStride 0.5 and stride 2, starting from phase 0, the advances are 2,
                    // 3, 2, 3 columns.
                    a += s.fracStride;
                    if (a >= 1.0) {
                        a -= 1.0;
                        p += WFMDB_COLUMN_BYTES;
                    }
                }
            }
        }
    }
    return counted;
}

SHELL_VAR(xtryfracStride);
