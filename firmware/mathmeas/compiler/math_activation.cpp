/*
 * Works out which resource rows are in use and keeps the activation states and the per-row user
 * counts in step with the resource table. The three user-state setters read nothing but the view,
 * so a new state has to be stored behind it before they are called. The recount asks for the users
 * of row after row and writes the answers into the activation states, which in turn decide which
 * columns count. Switching a math checks its preconditions and queues it, then ends in the same
 * recount.
 */
#include "mathmeas/compiler/math_activation.h"

#include <algorithm>

#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr uint32_t kOn = 0x00268004u;
constexpr int kWaveforms = 12;
constexpr int kMeasFirstRow = 12;
constexpr int kMeasColumnFirst = 4;
constexpr int kMeasColumns = 8;
constexpr int kHistogramColumn = 12;
constexpr int kHistogramRow = 20;
constexpr int kOtherColumnFirst = 13;

// A cell beyond the block's length reads as 0, meaning no use, so a short or absent table needs no
// special case in the callers.
uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    if (table == nullptr || table->data == nullptr || offset >= table->length)
        return 0;
    return table->data[offset];
}

bool ownState(const MathResourceView& v, int row)
{
    if (row < kWaveforms)
        return v.wfmStates != nullptr && v.wfmStates[row] == kOn;
    // Measurement slots count from 1: row 12 looks at slot 1 and row 19 at slot 8.
    if (row < kHistogramRow)
        return v.measStates != nullptr && v.measStates[row - kMeasFirstRow + 1] == kOn;
    if (row == kHistogramRow)
        return v.histogramState == kOn;
    // Rows from 21 on have no state of their own and are in use through their columns alone.
    return false;
}

// A user column counts while the row it stands for is active.
bool columnInUse(const MathResourceView& v, int column)
{
    if (column < 4)
        return v.activation[4 + column] != 0;
    if (column < kMeasColumnFirst + kMeasColumns)
        return v.activation[kMeasFirstRow + column - kMeasColumnFirst] != 0;
    if (column == kHistogramColumn)
        return v.activation[kHistogramRow] != 0;
    return true;
}

}  // namespace

// Depends on the current activation states, so the count is final only once the recount has
// settled. A waveform that is on, read by one active math and by an active measurement whose cell
// is 0x11, has 1 + 1 + 2 = 4 users.
int32_t mathResourceUsers(const MathResourceView& v, int32_t row)
{
    int32_t users = ownState(v, row) ? 1 : 0;
    for (int c = 0; c < FIRST_Column_Size; ++c) {
        const uint8_t value = cell(v.table, row, c);
        if (value == 0 || !columnInUse(v, c))
            continue;
        if (c >= kMeasColumnFirst && c < kMeasColumnFirst + kMeasColumns)
            users += ((value & 0x0F) != 0) + ((value & 0xF0) != 0);   // one per source
        else
            users += 1;
    }
    return users;
}

bool mathRecountResources(const MathResourceView& v)
{
    bool changed = false;
    // A row's activity feeds the rows it reads; chains are shorter than the rows.
    for (int pass = 0; pass <= RESOURCE_ACTIVATION_ROWS; ++pass) {
        bool moved = false;
        // States change in place and feed later lookups. If math 1 (row 4) is switched on and
        // reads row 0, pass 0 visits row 0 before row 4 is active, pass 1 then activates row 0,
        // and pass 2 finds nothing to move and ends the loop.
        for (int row = 0; row < MATH_ACTIVATION_ELEMENTS; ++row) {
            const int16_t active = mathResourceUsers(v, row) > 0 ? 1 : 0;
            if (v.activation[row] != active) {
                v.activation[row] = active;
                moved = true;
            }
        }
        changed |= moved;
        if (!moved)
            break;
    }
    if (v.counters != nullptr && v.counters->data != nullptr) {
        // The block grows in place, so its data needs room for all the rows whatever its length
        // says. The new bytes are cleared first because the loop below compares against them.
        if (v.counters->length < RESOURCE_ACTIVATION_ROWS) {
            std::fill(v.counters->data + std::max(v.counters->length, 0), v.counters->data + RESOURCE_ACTIVATION_ROWS, 0);
            v.counters->length = RESOURCE_ACTIVATION_ROWS;
            changed = true;
        }
        for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row) {
            // Capped at 255 because a count of 256 would wrap to 0 in one byte and look unused.
            const uint8_t users = static_cast<uint8_t>(std::min(mathResourceUsers(v, row), 255));
            if (v.counters->data[row] != users) {
                v.counters->data[row] = users;
                changed = true;
            }
        }
    }
    return changed;
}

void set_CH_Math_Ref_UserState(uint32_t, int32_t, const MathResourceView& view)
{
    mathRecountResources(view);
}

void set_Meas_UserState(uint32_t, int32_t, const MathResourceView& view)
{
    mathRecountResources(view);
}

void set_Histo_UserState(uint32_t, const MathResourceView& view)
{
    mathRecountResources(view);
}

int32_t setMathActivationState(int32_t element, const MathResourceView& view,
                               const int16_t* checkpointActivation, uint32_t zvhMode,
                               int32_t tokenStack, dbmsBlock* codeGenOrder, int32_t recall)
{
    if (element < 4 || element > 7)
        return 1;
    if (recall != 0 && checkpointActivation != nullptr &&
        view.activation[element] == checkpointActivation[element])
        return 0;
    // The element already holds the requested state on entry. Both refusals return before the
    // queue and the recount, so neither the order nor the counters have changed by then.
    if (view.activation[element] != 0) {
        if (zvhMode == kOn) {
            ErrorReporterPtr->addError(62);
            return 1;
        }
        if (tokenStackFind(static_cast<uint32_t>(tokenStack)) == nullptr) {
            ErrorReporterPtr->addError(63);
            return 1;
        }
        if (codeGenOrder != nullptr && codeGenOrder->data != nullptr) {
            if (codeGenOrder->length < CODE_GEN_ORDER_SIZE) {
                const int32_t from = std::max(codeGenOrder->length, 0);
                std::fill(codeGenOrder->data + from, codeGenOrder->data + CODE_GEN_ORDER_SIZE, 0);
                codeGenOrder->length = CODE_GEN_ORDER_SIZE;
            }
            may_addToCodeGenQueueOrStack(codeGenOrder->data, element, 1);
        }
    }
    // Needed for on and off alike, since this activates or releases the math's sources. It also
    // rewrites the math's own element from its users.
    mathRecountResources(view);
    return 0;
}
