/*
 * Switches off the channels of a range that are on, then uses the resource table to find what
 * reads them. The table has a source per row and a reader per column, and a nonzero cell means
 * that the column reads the row. A math switched off this way has its own row followed too, so its
 * measurements and the histogram stop with it.
 */
#include "mathmeas/compiler/channel_deactivation.h"

#include "mathmeas/compiler/math_resources.h"
#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kOff = 0x00264004u;

constexpr int kChannels = 4;
constexpr int kMathFirst = 4;
constexpr int kMaths = 4;
constexpr int kMeasColumnFirst = 4;
constexpr int kMeasColumns = 8;
constexpr int kHistogramColumn = 12;

uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    // A missing or short table reads as zero, which means no reader. Row 4, column 2 lies at 4 *
    // FIRST_Column_Size + 2.
    if (table == nullptr || table->data == nullptr || table->length <= offset)
        return 0;
    return table->data[offset];
}

// The measurements that read the row go inactive, the histogram OFF with its users.
void deactivateReaders(int row, int16_t* activation, const dbmsBlock* table, uint32_t* histogramState)
{
    for (int m = 0; m < kMeasColumns; ++m) {
        if (cell(table, row, kMeasColumnFirst + m) != 0)
            activation[MATH_ACTIVATION_MEAS_FIRST + m] = 0;
    }
    if (cell(table, row, kHistogramColumn) != 0)
        deactivateAllHisto(activation, table, histogramState, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void deactivateChans(int32_t first, int32_t last, int16_t* activationStates, uint32_t* userStates,
                     const dbmsBlock* resourceTable, uint32_t* histogramState)
{
    // Bounds outside the channels are clipped: -1 to 9 visits rows 0 to 3.
    for (int32_t row = first < 0 ? 0 : first; row <= last && row < kChannels; ++row) {
        if (userStates[row] != kOn)
            continue;
        userStates[row] = kOff;
        activationStates[row] = 0;
        for (int m = 0; m < kMaths; ++m) {
            if (cell(resourceTable, row, m) == 0 || userStates[kMathFirst + m] != kOn)
                continue;
            userStates[kMathFirst + m] = kOff;
            activationStates[kMathFirst + m] = 0;
            deactivateReaders(kMathFirst + m, activationStates, resourceTable, histogramState);
        }
        deactivateReaders(row, activationStates, resourceTable, histogramState);
    }
}
