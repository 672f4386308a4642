#include "mathmeas/compiler/math_resources.h"

#include <algorithm>
#include <limits>

#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr int kChannels = 4;
constexpr int kMathFirst = 4;
constexpr int kRefFirst = 8;
constexpr int kTemporaryRow = 26;     // rows 26-28: a math column's temporary count, low byte first

// A cell of the table; a block too short for the table reads as empty.
uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    if (table == nullptr || table->data == nullptr || table->length <= offset)
        return 0;
    return table->data[offset];
}

int32_t temporaries(const dbmsBlock* table, int math)
{
    return cell(table, kTemporaryRow, math) | cell(table, kTemporaryRow + 1, math) << 8 |
           cell(table, kTemporaryRow + 2, math) << 16;
}

int32_t clampToLong(int64_t value)
{
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t mathMemoryBytesPerPoint(const dbmsBlock* table, const int16_t* activation)
{
    int32_t bytes = 0;
    int channels = 0;
    for (int ch = 0; ch < kChannels; ++ch) {
        bool read = activation[ch] != 0;
        for (int m = 0; m < 4 && !read; ++m)
            read = activation[kMathFirst + m] != 0 && cell(table, ch, m) != 0;
        channels += read;
    }
    bytes += 2 * std::max(channels, 1);
    for (int m = 0; m < 4; ++m) {
        if (activation[kMathFirst + m] != 0)
            bytes += 4 + 4 * temporaries(table, m);
    }
    for (int r = 0; r < 4; ++r) {
        if (activation[kRefFirst + r] != 0)
            bytes += 2;
    }
    return bytes;
}

int32_t calculateMaxPossibleRecordLength(int32_t wfmMemory, const dbmsBlock* resourceTable,
                                         const int16_t* activationStates, int32_t frameCount)
{
    const int64_t perPoint = mathMemoryBytesPerPoint(resourceTable, activationStates);
    const int64_t frames = std::max(frameCount, 1);
    return clampToLong(std::max<int64_t>(wfmMemory, 0) / (perPoint * frames));
}

int32_t calculateMaxPossibleTrevanishcount(int32_t wfmMemory, const dbmsBlock* resourceTable,
                                           const int16_t* activationStates, int32_t recordLength)
{
    if (recordLength < 1)
        return 0;
    const int64_t perPoint = mathMemoryBytesPerPoint(resourceTable, activationStates);
    return clampToLong(std::max<int64_t>(wfmMemory, 0) / (perPoint * recordLength));
}
