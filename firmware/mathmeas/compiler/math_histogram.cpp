/*
 * Registers the histogram's program from one of two fixed texts and enters its source in the
 * resource table. Changing the source rewrites the column first and then recounts, because the
 * recount reads the table.
 */
#include "mathmeas/compiler/math_histogram.h"

#include <cstring>

#include "mathmeas/compiler/resource_table_dump.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"

namespace {
constexpr int kWaveforms = 12;
}

int32_t newHistoFunction(bool vertical, int32_t* programHandle)
{
    const uint32_t handle =
        mathProgramRegister(mathMeasProgramOfText(vertical ? "HISTO=VERTICAL" : "HISTO=HORIZONTAL"));
    *programHandle = static_cast<int32_t>(handle);
    return handle == 0 ? 1 : 0;
}

int32_t new_Histo_ZizIR_MaskC_Source(int32_t row, int32_t sourceRow, dbmsBlock* table,
                                     const MathResourceView& view)
{
    if (row != MATH_HISTOGRAM_ROW || table == nullptr || table->data == nullptr)
        return 1;
    constexpr int32_t size = FIRST_Row_Size * FIRST_Column_Size;
    // Cells past the old length are undefined until cleared, and the recount would take leftovers
    // for users.
    if (table->length < size) {
        const int32_t from = table->length > 0 ? table->length : 0;
        std::memset(table->data + from, 0, size - from);
        table->length = size;
    }
    // Source row 3 sets that one cell, while source row 15 clears the column.
    for (int r = 0; r < RESOURCE_ACTIVATION_ROWS; ++r)
        table->data[r * FIRST_Column_Size + MATH_HISTOGRAM_COLUMN] = r < kWaveforms && r == sourceRow;
    // Counts through view.table, so the view has to refer to the same block as table.
    mathRecountResources(view);
    return 0;
}
