#include "mathmeas/compiler/resource_table.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_slot_interface.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kWfmUndefined = 0x00774004u, kMeasNone = 0x006D4084u;

constexpr uint32_t kActivationState = 0x00C14050u;   // wfmMgr_activationState
constexpr uint32_t kWfmState = 0x003C8070u;          // wfmMgr_state
constexpr uint32_t kMeasDisplayState = 0x00998070u;  // measMgr_displayState
constexpr uint32_t kHistogramState = 0x00AA4070u;    // histogram_state
constexpr uint32_t kRefDefined = 0x00B80070u;        // refMgr_defined
constexpr uint32_t kZvhMode = 0x00934070u;           // acqMgr_zvhMode
constexpr uint32_t kMathTokenStack = 0x00C0C054u;    // mathWfmMgr_tokenStackPtr

constexpr uint32_t kRefCannotActivate = 74, kMathInZvh = 62, kMathWithoutDefinition = 63;

constexpr int kMathFirstRow = 4, kRefFirstRow = 8, kMeasFirstRow = 12, kHistogramRow = 20;
constexpr int kMeasFirstColumn = 4, kHistogramColumn = 12;
constexpr int kTempFirstRow = 26;

void growBlock(dbmsBlock* block, int32_t length)
{
    if (block == nullptr || block->data == nullptr || block->length >= length)
        return;
    const int32_t from = block->length > 0 ? block->length : 0;
    std::memset(block->data + from, 0, static_cast<size_t>(length - from));
    block->length = length;
}

// The order block as the code-generation order lays it out.
void queueUser(dbmsBlock* order, int32_t row)
{
    if (order == nullptr || order->data == nullptr)
        return;
    growBlock(order, CODE_GEN_ORDER_SIZE);
    may_addToCodeGenQueueOrStack(order->data, row, 1);
}

uint8_t* tableData(dbmsBlock* table)
{
    growBlock(table, RESOURCE_TABLE_BYTES);
    SYS_ASSERT(table != nullptr && table->data != nullptr);
    return table->data;
}

// elem -1: a scalar.
bool recallUnchanged(uint32_t paramId, int32_t elem, uint32_t newState)
{
    if (!RecallInProgress || dbCheckPoint == nullptr)
        return false;
    const uint32_t checkpoint = elem < 0 ? dbCheckPoint->getEnum(paramId, dbErrorAssert, 0)
                                         : dbCheckPoint->getEnumAt(paramId, static_cast<uint32_t>(elem),
                                                                   dbErrorAssert, 0);
    return checkpoint == newState;
}

bool recallUnchangedActivation(int32_t row, const int16_t* states)
{
    return RecallInProgress && dbCheckPoint != nullptr &&
           dbCheckPoint->getShortAt(kActivationState, static_cast<uint32_t>(row), dbErrorAssert, 0) ==
               states[row];
}

void applyUserState(uint32_t newState, int32_t row, dbmsBlock* counters, int16_t* states)
{
    if (newState == kOn)
        activateSource(row, counters, states);
    else
        deactivateSource(row, counters, states);
}

void addDeactivation(dbmsBlock* deactivationCount)
{
    if (deactivationCount == nullptr || deactivationCount->data == nullptr)
        return;
    growBlock(deactivationCount, 2);
    const uint16_t count = static_cast<uint16_t>(resourceDeactivationCount(deactivationCount) + 1);
    deactivationCount->data[0] = static_cast<uint8_t>(count >> 8);
    deactivationCount->data[1] = static_cast<uint8_t>(count);
}

using Operation = void (*)(int32_t, dbmsBlock*, int16_t*);

// A cascade switches users off only. Every user row that was active when it began
// and is inactive now releases what its column reads exactly once: the rows it
// switches off itself and the rows that lose their last user on the way.
struct Cascade {
    uint32_t* wfmStates;
    uint32_t* measStates;
    uint32_t* measTypes;
    uint32_t* histoStates;
    dbmsBlock* deactivationCount;
    dbmsBlock* order;
    dbmsBlock* table;
    dbmsBlock* counters;
    int16_t* states;
    int16_t before[RESOURCE_ACTIVATION_ROWS];
    bool released[RESOURCE_ACTIVATION_ROWS];
    bool visiting[RESOURCE_ACTIVATION_ROWS];

    void begin()
    {
        std::memcpy(before, states, sizeof before);
        std::memset(released, 0, sizeof released);
        std::memset(visiting, 0, sizeof visiting);
    }

    uint8_t count(int32_t row) { return counters->data[row]; }

    void release(int32_t row)
    {
        if (released[row] || before[row] == 0 || states[row] != 0)
            return;
        released[row] = true;
        if (row >= kMathFirstRow && row < kRefFirstRow)
            setMathActivationState(row, deactivationCount, order, table, counters, states, 1);
        else if (row >= kMeasFirstRow)
            set_Meas_Histo_ZizIR_MaskC_ActivationState(row, deactivationCount, order, table, counters, states);
    }

    void settle()
    {
        for (bool moved = true; moved;) {
            moved = false;
            for (int32_t row = kMathFirstRow; row < RESOURCE_ACTIVATION_ROWS; ++row) {
                if (row >= kRefFirstRow && row < kMeasFirstRow)
                    continue;
                if (!released[row] && before[row] != 0 && states[row] == 0) {
                    release(row);
                    moved = true;
                }
            }
        }
    }

    void turnOff(int32_t row)
    {
        // A table never holds a circle of users; should one appear, it ends here.
        if (visiting[row])
            return;
        visiting[row] = true;
        turnOffUsers(row);
        visiting[row] = false;
    }

    void turnOffUsers(int32_t row)
    {
        const uint8_t* cells = tableData(table);
        for (int32_t c = kMeasFirstColumn; c < kHistogramColumn; ++c) {
            const int32_t own = c + 8, measurement = c - 3;
            if (cells[row * FIRST_Column_Size + c] == 0 || count(own) == 0)
                continue;
            turnOff(own);
            if (measStates[measurement] != kOff) {
                measStates[measurement] = kOff;
                measTypes[measurement] = kMeasNone;
                set_Meas_UserState(kOff, measurement, counters, states);
            }
            release(own);
        }
        for (int32_t c = 0; c < kMeasFirstColumn; ++c) {
            const int32_t own = c + kMathFirstRow;
            if (cells[row * FIRST_Column_Size + c] == 0 || count(own) == 0)
                continue;
            turnOff(own);
            if (wfmStates[own] != kOff) {
                wfmStates[own] = kOff;
                set_CH_Math_Ref_UserState(kOff, own, counters, states);
            }
            release(own);
        }
        if (cells[row * FIRST_Column_Size + kHistogramColumn] != 0 && count(kHistogramRow) != 0) {
            turnOff(kHistogramRow);
            if (histoStates[0] != kOff) {
                histoStates[0] = kOff;
                set_Histo_UserState(kOff, 0, counters, states);
            }
            release(kHistogramRow);
        }
    }
};

Cascade cascadeOf(uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes, uint32_t* histoStates,
                  dbmsBlock* deactivationCount, dbmsBlock* order, dbmsBlock* table, dbmsBlock* counters,
                  int16_t* states)
{
    growBlock(counters, RESOURCE_ACTIVATION_ROWS);
    SYS_ASSERT(counters != nullptr && counters->data != nullptr);
    Cascade c{wfmStates, measStates, measTypes, histoStates, deactivationCount, order, table, counters,
              states, {}, {}, {}};
    c.begin();
    return c;
}

}  // namespace

uint8_t getResourceTableAt(const uint8_t* table, int32_t row, int32_t column)
{
    SYS_ASSERT(row < FIRST_Row_Size);
    SYS_ASSERT(column < FIRST_Column_Size);
    SYS_ASSERT(row >= 0 && column >= 0);
    return table[row * FIRST_Column_Size + column];
}

void setResourceTableAt(uint8_t* table, int32_t row, int32_t column, uint8_t value)
{
    SYS_ASSERT(row < FIRST_Row_Size);
    SYS_ASSERT(column < FIRST_Column_Size);
    SYS_ASSERT(row >= 0 && column >= 0);
    table[row * FIRST_Column_Size + column] = value;
}

uint32_t getResourceTableForTempMathBytes(const uint8_t* table, int32_t mathColumn)
{
    uint32_t count = 0;
    for (int i = MAX_NUM_TEMP_MATH_BYTES - 1; i >= 0; --i)
        count = count << 8 | getResourceTableAt(table, kTempFirstRow + i, mathColumn);
    return count;
}

void setResourceTableForTempMathBytes(uint8_t* table, int32_t mathColumn, uint32_t count)
{
    for (int i = 0; i < MAX_NUM_TEMP_MATH_BYTES; ++i)
        setResourceTableAt(table, kTempFirstRow + i, mathColumn, static_cast<uint8_t>(count >> (8 * i)));
}

int32_t resourceTableColumnToRow(int32_t column)
{
    if (column >= 0 && column <= 3)
        return column + 4;
    if ((column >= 4 && column <= 11) || (column >= 14 && column <= 17))
        return column + 8;
    if (column == 12)
        return 20;
    if (column == 13)
        return 21;
    return -1;
}

int32_t resourceTableRowToColumn(int32_t row)
{
    if (row >= 4 && row <= 7)
        return row - 4;
    if ((row >= 12 && row <= 19) || (row >= 22 && row <= 25))
        return row - 8;
    if (row == 20)
        return 12;
    if (row == 21)
        return 13;
    return -1;   // channels, references and anything else
}

int32_t slotIdToResourceTableRow(WfmSlotIdType slot)
{
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(slot, &kind, &number);
    switch (kind) {
    case WFM_SLOT_CH: case WFM_SLOT_MAG1_CH: case WFM_SLOT_MAG2_CH:
        return number - 1;
    case WFM_SLOT_MATH: case WFM_SLOT_MAG1_MATH: case WFM_SLOT_MAG2_MATH:
        return number + 3;
    case WFM_SLOT_REF: case WFM_SLOT_MAG1_REF: case WFM_SLOT_MAG2_REF:
        return number + 7;
    case WFM_SLOT_MEAS:
        // The immediate and snapshot measurement (number 0) has no row; number + 11
        // would name reference 4's.
        return number >= 1 && number <= 8 ? number + 11 : -1;
    case WFM_SLOT_MASK: {
        const int32_t sourceIndex = number;
        SYS_ASSERT(sourceIndex==1);
        return 21;
    }
    case WFM_SLOT_HISTO:
        return kHistogramRow;
    default:
        return -1;   // a temporary (slot 0) or the further kind
    }
}

void activateSource(int32_t row, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(row >= 0 && row < RESOURCE_ACTIVATION_ROWS);
    growBlock(counters, RESOURCE_ACTIVATION_ROWS);
    counters->data[row] = static_cast<uint8_t>(counters->data[row] + 1);
    states[row] = 1;
}

void deactivateSource(int32_t row, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(row >= 0 && row < RESOURCE_ACTIVATION_ROWS);
    growBlock(counters, RESOURCE_ACTIVATION_ROWS);
    struct {
        uint8_t* bytePtr;
    } view{counters->data}, *activationCountsForThisWindow = &view;
    const int32_t whichWfm = row;
    activationCountsForThisWindow->bytePtr[whichWfm] =
        static_cast<uint8_t>(activationCountsForThisWindow->bytePtr[whichWfm] - 1);
    SYS_ASSERT(activationCountsForThisWindow->bytePtr[whichWfm] < 128);
    if (activationCountsForThisWindow->bytePtr[whichWfm] == 0)
        states[row] = 0;
}

int16_t readActivationState(uint32_t source)
{
    int32_t row = -1;
    buildSourceAndRow(source, &row, nullptr);
    SYS_ASSERT(row >= 0 && row < RESOURCE_ACTIVATION_ROWS);
    return dbDirty->getShortAt(kActivationState, static_cast<uint32_t>(row), dbErrorAssert, 0);
}

void set_CH_Math_Ref_UserState(uint32_t newState, int32_t row, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(row >= 0 && row < kMeasFirstRow);
    if (recallUnchanged(kWfmState, row, newState))
        return;
    applyUserState(newState, row, counters, states);
}

void set_Meas_UserState(uint32_t newState, int32_t measurement, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(measurement >= 1 && measurement <= 8);
    if (recallUnchanged(kMeasDisplayState, measurement, newState))
        return;
    applyUserState(newState, measurement + 11, counters, states);
}

void set_Histo_UserState(uint32_t newState, int32_t index, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(index == 0);
    if (recallUnchanged(kHistogramState, -1, newState))
        return;
    applyUserState(newState, kHistogramRow + index, counters, states);
}

int32_t setRefActivationState(int32_t row, const int16_t* states)
{
    SYS_ASSERT(row >= kRefFirstRow && row < kMeasFirstRow);
    if (states[row] == 1 && !RecallInProgress &&
        dbDirty->getEnumAt(kRefDefined, static_cast<uint32_t>(row - kRefFirstRow), dbErrorAssert, 0) ==
            kWfmUndefined) {
        ErrorReporterPtr->addError(kRefCannotActivate);
        return 1;
    }
    return 0;
}

int32_t setMathActivationState(int32_t row, dbmsBlock* deactivationCount, dbmsBlock* order,
                               dbmsBlock* table, dbmsBlock* counters, int16_t* states, int32_t)
{
    SYS_ASSERT(row >= kMathFirstRow && row < kRefFirstRow);
    if (recallUnchangedActivation(row, states))
        return 0;
    uint8_t* cells = tableData(table);
    const int32_t column = row - kMathFirstRow;
    Operation operation = deactivateSource;
    if (states[row] == 1) {
        if (dbDirty->getEnum(kZvhMode, dbErrorAssert, 0) == kOn) {
            ErrorReporterPtr->addError(kMathInZvh);
            return 1;
        }
        // The definition is its parsed token stack; a blank one has none.
        const int32_t stack = dbDirty->getLongAt(kMathTokenStack, static_cast<uint32_t>(column), dbErrorAssert, 0);
        if (tokenStackFind(static_cast<uint32_t>(stack)) == nullptr) {
            ErrorReporterPtr->addError(kMathWithoutDefinition);
            return 1;
        }
        queueUser(order, row);
        operation = activateSource;
    } else {
        addDeactivation(deactivationCount);
        setResourceTableForTempMathBytes(cells, column, 0);
    }
    for (int32_t i = 0; i < RESOURCE_ACTIVATION_ROWS; ++i) {
        if (getResourceTableAt(cells, i, column) != 0)
            operation(i, counters, states);
    }
    return 0;
}

int32_t set_Meas_Histo_ZizIR_MaskC_ActivationState(int32_t row, dbmsBlock* deactivationCount,
                                                   dbmsBlock* order, dbmsBlock* table,
                                                   dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(row >= kMeasFirstRow && row < RESOURCE_ACTIVATION_ROWS);
    if (recallUnchangedActivation(row, states))
        return 0;
    const uint8_t* cells = tableData(table);
    Operation operation = deactivateSource;
    if (states[row] == 1) {
        queueUser(order, row);
        operation = activateSource;
    } else {
        addDeactivation(deactivationCount);
    }
    const int32_t column = resourceTableRowToColumn(row);
    SYS_ASSERT(column >= 0);
    for (int32_t i = 0; i < RESOURCE_ACTIVATION_ROWS; ++i) {
        const uint8_t cell = getResourceTableAt(cells, i, column);
        const uint8_t low = cell & 0x0F, high = cell >> 4;
        SYS_ASSERT(low <= 1 && high <= 1);
        if (low == 1)
            operation(i, counters, states);
        if (high == 1)
            operation(i, counters, states);
    }
    return 0;
}

int32_t setChanActivationState(int32_t row, int16_t*)
{
    SYS_ASSERT(row >= 0 && row < kMathFirstRow);
    return 0;
}

void turnOFF_allUsing_a_row(int32_t row, uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                            uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                            dbmsBlock* table, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(row >= 0 && row < RESOURCE_ACTIVATION_ROWS);
    Cascade c = cascadeOf(wfmStates, measStates, measTypes, histoStates, deactivationCount, order, table,
                          counters, states);
    c.turnOff(row);
    c.settle();
}

void deactivateAllMath(uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                       uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                       dbmsBlock* table, dbmsBlock* counters, int16_t* states)
{
    Cascade c = cascadeOf(wfmStates, measStates, measTypes, histoStates, deactivationCount, order, table,
                          counters, states);
    for (int32_t row = kMathFirstRow; row < kRefFirstRow; ++row) {
        if (wfmStates[row] != kOn)
            continue;
        wfmStates[row] = kOff;
        set_CH_Math_Ref_UserState(kOff, row, counters, states);
        c.release(row);
    }
    for (int32_t row = kMathFirstRow; row < kRefFirstRow; ++row) {
        if (c.count(row) != 0) {
            c.turnOff(row);
            c.release(row);
        }
    }
    c.settle();
}

void deactivateAllHisto(uint32_t* wfmStates, uint32_t* measStates, uint32_t* measTypes,
                        uint32_t* histoStates, dbmsBlock* deactivationCount, dbmsBlock* order,
                        dbmsBlock* table, dbmsBlock* counters, int16_t* states)
{
    Cascade c = cascadeOf(wfmStates, measStates, measTypes, histoStates, deactivationCount, order, table,
                          counters, states);
    if (histoStates[0] == kOn) {
        histoStates[0] = kOff;
        set_Histo_UserState(kOff, 0, counters, states);
        c.release(kHistogramRow);
    }
    if (c.count(kHistogramRow) != 0) {
        c.turnOff(kHistogramRow);
        c.release(kHistogramRow);
    }
    c.settle();
}

void deactivateChans(int32_t firstRow, int32_t lastRow, uint32_t* wfmStates, uint32_t* measStates,
                     uint32_t* measTypes, uint32_t* histoStates, dbmsBlock* deactivationCount,
                     dbmsBlock* order, dbmsBlock* table, dbmsBlock* counters, int16_t* states)
{
    SYS_ASSERT(firstRow >= 0 && lastRow < kMathFirstRow);
    Cascade c = cascadeOf(wfmStates, measStates, measTypes, histoStates, deactivationCount, order, table,
                          counters, states);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        if (wfmStates[row] != kOn)
            continue;
        wfmStates[row] = kOff;
        deactivateSource(row, counters, states);
    }
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        if (c.count(row) != 0)
            c.turnOff(row);
    }
    c.settle();
}

uint16_t resourceDeactivationCount(const dbmsBlock* deactivationCount)
{
    if (deactivationCount == nullptr || deactivationCount->data == nullptr || deactivationCount->length < 2)
        return 0;
    return static_cast<uint16_t>(deactivationCount->data[0] << 8 | deactivationCount->data[1]);
}

ResourceCascadeCopy::ResourceCascadeCopy(const dbmsBlock* counters, const int16_t* states)
{
    if (counters != nullptr && counters->data != nullptr)
        std::memcpy(counts_, counters->data,
                    static_cast<size_t>(std::min<int32_t>(std::max<int32_t>(counters->length, 0),
                                                          RESOURCE_ACTIVATION_ROWS)));
    std::memcpy(states_, states, sizeof states_);
}
