/*
 * Keeps the list of math, measurement and histogram programs to compile, and compiles them. The
 * list is a byte block: a signed count of the bytes used, then pairs of user row and value; a
 * negative count marks a queue, a positive one a stack. Change propagation walks the resource
 * table from each active user down to its sources and appends the users affected.
 * compileInCodeGenOrder then rejects circular definitions, compiles the pairs and empties the
 * list. The walk and the circular check use file-level arrays, so calls must not overlap.
 */
#include "mathmeas/compiler/code_gen_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_parser.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

// Set when a compile pass ends; the horizontal constraints then recompute the
// longest possible record.
extern int32_t rlTrigger;

int32_t mathmeas_idx_of_math_being_compiled = 0;

namespace {

constexpr int kUserColumns = 18;
constexpr int kUserRows = 26;
constexpr int kMathFirstRow = 4, kRefFirstRow = 8, kMeasFirstRow = 12, kHistogramRow = 20;

constexpr uint32_t kMathProgram = 0x00C08054u;       // mathWfmMgr_parsedExprMathPtr
constexpr uint32_t kMeasProgram = 0x00AAC054u;       // measMgr_parsedExprMeasPtr
constexpr uint32_t kHistogramProgram = 0x00B94054u;  // histogram_parsedExprHistoPtr
constexpr uint32_t kHistogramSource = 0x00AA00F0u;   // histogram_source
constexpr uint32_t kHistogramFunction = 0x00A90070u; // histogram_function
constexpr uint32_t kHistoHoriz = 0x00570004u;

constexpr uint32_t kCircular = 99, kEmptyMath = 63, kMathSemantic = 65, kMeasIncompatible = 69,
                   kHistogramNotAllowed = 51;

constexpr int kDefinitionMath = 2, kDefinitionMeas = 4, kDefinitionHistogram = 6;

// Two queued pairs give a count of -4, stored as 0xFC, so the byte must be read back as signed.
int8_t countOf(const uint8_t* order) { return static_cast<int8_t>(order[0]); }
void setCount(uint8_t* order, int32_t count) { order[0] = static_cast<uint8_t>(static_cast<int8_t>(count)); }

void append(uint8_t* order, int32_t used, int32_t row, int32_t value)
{
    order[1 + used] = static_cast<uint8_t>(row);
    order[2 + used] = static_cast<uint8_t>(value);
}

// Row and value must both match; the same row with another value counts as a new pair.
bool holds(const uint8_t* order, int32_t row, int32_t value)
{
    int32_t used = countOf(order);
    if (used < 0)
        used = -used;
    for (int32_t i = 0; i + 1 < used; i += 2)
        if (order[1 + i] == static_cast<uint8_t>(row) && order[2 + i] == static_cast<uint8_t>(value))
            return true;
    return false;
}

bool visited[kUserRows];

// Walks depth first from a user's column to the rows it reads and returns 1 if the changed row is
// reached. A negative changedRow stands for a change of record length, which any channel satisfies
// but a reference does not.
int32_t recurseCheckForRecompile(const uint8_t* table, int32_t column, int32_t value, int32_t changedRow,
                                 uint8_t* order)
{
    // Marked before descending, so that a circular definition ends the walk instead of recursing
    // without end.
    visited[column] = true;
    int32_t result = 0;
    for (int32_t i = 0; i < kUserRows; ++i) {
        if (getResourceTableAt(table, i, column) == 0)
            continue;
        if (i < kMathFirstRow) {
            if (i == changedRow || changedRow < 0)
                result = 1;
        } else if (i >= kRefFirstRow && i < kMeasFirstRow) {
            if (i == changedRow)
                result = 1;
        } else if (i == changedRow) {
            result = 1;
        } else {
            const int32_t user = resourceTableRowToColumn(i);
            if (user >= 0 && !visited[user])
                result |= recurseCheckForRecompile(table, user, value, changedRow, order);
        }
    }
    // Appended after the loop, so that in a queue a math stands ahead of the measurement that
    // reads it.
    if (result == 1)
        may_addToCodeGenQueue1st_orStack(order, resourceTableColumnToRow(column), value);
    return result;
}

// The first active user row (math, measurements, the histogram, row 21); -1.
int32_t firstActiveUser(const int16_t* states)
{
    for (int32_t row = kMathFirstRow; row <= 21; ++row) {
        if (row >= kRefFirstRow && row < kMeasFirstRow)
            continue;
        if (states[row] != 0)
            return row;
    }
    return -1;
}

// The rows of the 18 users in matrix order: math 1-4, measurements 1-8, 12-17.
int32_t userRow(int32_t c) { return resourceTableColumnToRow(c); }

// flags[c][j] is true when user c is active and reads user j.
bool flags[kUserColumns][kUserColumns];

// Puts a new program in its working slot and registers the old and the new one for cleanup. elem
// is the array index, or negative for a parameter with a single value.
void handOverProgram(int32_t* working, uint32_t checkpointId, int32_t elem, int32_t program)
{
    const int32_t committed = dbCheckPoint != nullptr
                                  ? (elem < 0 ? dbCheckPoint->getLong(checkpointId, dbErrorAssert, 0)
                                              : dbCheckPoint->getLongAt(checkpointId, static_cast<uint32_t>(elem),
                                                                        dbErrorAssert, 0))
                                  : 0;
    // A program the checkpoint still holds must not be registered as the old one, so 0 goes in its
    // place: working 7 and committed 7 give 0, working 9 and committed 7 give 9.
    const int32_t old = *working == committed ? 0 : *working;
    registerForAllocatedMemoryCleanup(deleteMathMeasCode, mathmeasHandleAsPointer(old), deleteMathMeasCode,
                                      mathmeasHandleAsPointer(program));
    *working = program;
}

void recordNonRecoverable(MathMeasStatus* status, const char* message)
{
    status->MathMeasSetError(message, "", 0, NONRECOVERABLE);
}

uint32_t vectorRecordLengths(MathMeas_RTL_Data* program)
{
    uint32_t sum = 0;
    for (uint16_t i = 0; i < program->MathMeas_FetchNumberOfWfmTemporaries(); ++i) {
        WfmFacade* t = program->MathMeas_FetchWfmTemporaries(i);
        if (t != nullptr && t->getWaveformDataType(0) == WFMDATA_VECTOR)
            sum += wfmGetRecordLength(t);
    }
    for (uint16_t i = 0; i < program->MathMeas_FetchNumberOfPersistentWfmTemporaries(); ++i) {
        WfmFacade* t = program->MathMeas_FetchWfmPersistentTemporaries(i);
        if (t != nullptr && t->getWaveformDataType(0) == WFMDATA_VECTOR)
            sum += wfmGetRecordLength(t);
    }
    return sum;
}

}  // namespace

// Expresses the samples of all vector temporaries as a number of target records, rounded up: 2500
// samples against a target of 1000 give (2500 + 999) / 1000 = 3. The sum is widened to 64 bits so
// that the rounding cannot wrap.
uint32_t mathTemporaryCount(MathMeas_RTL_Data* program)
{
    const uint32_t sum = vectorRecordLengths(program);
    WfmFacade* target = program->MathMeas_FetchWfmTarget();
    const uint32_t length = target != nullptr ? wfmGetRecordLength(target) : 0;
    // A target without samples cannot be divided by: it holds no temporaries.
    const uint64_t tempsForCalculateMax = sum == 0 || length == 0 ? 0 : (uint64_t{sum} + length - 1) / length;
    SYS_ASSERT(tempsForCalculateMax < (1 << (8 * MAX_NUM_TEMP_MATH_BYTES)));
    return static_cast<uint32_t>(tempsForCalculateMax);
}

// The pointer only carries the handle to a cleanup callback and must not be dereferenced. The step
// through uint32_t keeps a negative handle from being sign-extended.
void* mathmeasHandleAsPointer(int32_t handle)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}

void deleteTokenStack(void* handle)
{
    tokenStackDestroy(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}

void deleteMathMeasCode(void* handle)
{
    if (handle != nullptr)
        mathProgramDestroy(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}

// Takes an empty order or one that is already a stack; a queue trips the assert.
void addToCodeGenStack(uint8_t* order, int32_t row, int32_t value)
{
    int32_t curCount = countOf(order);
    SYS_ASSERT(curCount >= 0);
    curCount += 2;
    // The new count is also the index of the last byte written, so it must stay below the block
    // size.
    SYS_ASSERT(curCount < CODE_GEN_ORDER_SIZE);
    append(order, curCount - 2, row, value);
    setCount(order, curCount);
}

// Works on the negated count, so an empty order becomes a queue with count -2. A stack trips the
// assert.
void addToCodeGenQueue(uint8_t* order, int32_t row, int32_t value)
{
    int32_t curCount = -countOf(order);
    SYS_ASSERT(curCount >= 0);
    curCount += 2;
    SYS_ASSERT(curCount < CODE_GEN_ORDER_SIZE);
    append(order, curCount - 2, row, value);
    setCount(order, -curCount);
}

// Keeps the kind the order already has; an empty one becomes a stack.
void may_addToCodeGenQueueOrStack(uint8_t* order, int32_t row, int32_t value)
{
    if (holds(order, row, value))
        return;
    if (countOf(order) < 0)
        addToCodeGenQueue(order, row, value);
    else
        addToCodeGenStack(order, row, value);
}

// Differs from may_addToCodeGenQueueOrStack only for an empty order, which becomes a queue.
void may_addToCodeGenQueue1st_orStack(uint8_t* order, int32_t row, int32_t value)
{
    if (holds(order, row, value))
        return;
    if (countOf(order) > 0)
        addToCodeGenStack(order, row, value);
    else
        addToCodeGenQueue(order, row, value);
}

// Only a queue is searched for the pair. A stack goes on to addToCodeGenQueue and trips its
// assert.
void may_addToCodeGenQueue(uint8_t* order, int32_t row, int32_t value)
{
    if (countOf(order) < 0 && holds(order, row, value))
        return;
    addToCodeGenQueue(order, row, value);
}

int32_t codeGenOrderPairs(const uint8_t* order, uint8_t (*pairs)[2], int32_t capacity)
{
    const int32_t count = countOf(order);
    const int32_t used = count < 0 ? -count : count;
    int32_t n = 0;
    for (int32_t k = 0; k + 1 < used && n < capacity; k += 2, ++n) {
        // With 4 bytes used, a stack takes i = 2 and then i = 0, a queue 0 and then 2.
        const int32_t i = count < 0 ? k : used - 2 - k;   // a stack runs from its last pair
        pairs[n][0] = order[1 + i];
        pairs[n][1] = order[2 + i];
    }
    return n;
}

int32_t checkForRecompile(const uint8_t* table, int32_t column, int32_t value, int32_t changedRow,
                          uint8_t* order)
{
    SYS_ASSERT(column >= 0 && column < kUserColumns);
    std::memset(visited, 0, sizeof visited);
    return recurseCheckForRecompile(table, column, value, changedRow, order);
}

// Say channel 2 (row 1) changes, Math 1 (row 4) reads it and measurement 1 (row 12) reads Math 1,
// all active. The walk from row 4 queues row 4; the walk from row 12 reaches row 4 again, finds it
// held and adds row 12. An empty order ends with count -4.
void sourceChangePropogationInMath(int32_t changedRow, uint8_t* order, const uint8_t* table,
                                   const int16_t* states)
{
    SYS_ASSERT(changedRow >= 0 && changedRow < kUserRows);
    if (states[changedRow] == 0)
        return;
    const int32_t first = firstActiveUser(states);
    if (first < 0)
        return;
    bool read = false;
    for (int32_t c = 0; c < kUserColumns && !read; ++c)
        read = getResourceTableAt(table, changedRow, c) != 0 && states[userRow(c)] != 0;
    if (!read)
        return;
    for (int32_t row = first; row < kUserRows; ++row) {
        const int32_t column = resourceTableRowToColumn(row);
        if (states[row] != 0 && column >= 0)
            checkForRecompile(table, column, 1, changedRow, order);
    }
}

// Passes -1 as the changed row, so a user is affected if any channel feeds it.
void recordLengthChangePropogationInMath(uint8_t* order, const uint8_t* table, int32_t value,
                                         const int16_t* states)
{
    const int32_t first = firstActiveUser(states);
    if (first < 0)
        return;
    for (int32_t row = first; row < kUserRows; ++row) {
        const int32_t column = resourceTableRowToColumn(row);
        if (states[row] == 0 || column < 0)
            continue;
        // A math that reaches no channel, such as one built on references only, is still added; a
        // measurement in that position is not.
        if (checkForRecompile(table, column, value, -1, order) == 0 && row >= kMathFirstRow && row < kRefFirstRow)
            may_addToCodeGenQueue1st_orStack(order, row, value);
    }
}

// order->data must have room for CODE_GEN_ORDER_SIZE bytes whatever its length says, since a
// shorter block is zero-filled and extended in place.
void recordLengthChangeInOrderBlock(dbmsBlock* order, const dbmsBlock* table, const int16_t* states)
{
    if (order->data == nullptr || table->data == nullptr)
        return;
    if (order->length < CODE_GEN_ORDER_SIZE) {
        const int32_t from = order->length > 0 ? order->length : 0;
        std::memset(order->data + from, 0, static_cast<size_t>(CODE_GEN_ORDER_SIZE - from));
        order->length = CODE_GEN_ORDER_SIZE;
    }
    // The full-size copy makes a short table read as zero past its end.
    uint8_t cells[RESOURCE_TABLE_BYTES] = {};
    std::memcpy(cells, table->data, static_cast<size_t>(std::clamp<int32_t>(table->length, 0, RESOURCE_TABLE_BYTES)));
    recordLengthChangePropogationInMath(order->data, cells, 1, states);
}

int32_t circularDependencyCheck(const uint8_t* table, const int16_t* states)
{
    bool anyMath = false;
    for (int32_t row = kMathFirstRow; row < kRefFirstRow; ++row)
        anyMath |= states[row] != 0;
    if (!anyMath)
        return 0;
    for (int32_t c = 0; c < kUserColumns; ++c)
        for (int32_t j = 0; j < kUserColumns; ++j)
            flags[c][j] = states[userRow(c)] != 0 && getResourceTableAt(table, userRow(j), c) != 0;
    bool v[kUserColumns];
    for (bool& b : v)
        b = true;
    // A user stays marked only while it reads a user that is still marked. A math on channels
    // alone drops out in the first round, and its readers follow; 18 rounds cover the longest
    // chain of 18 users. Math 1 and Math 2 reading each other keep each other marked, which is the
    // circle looked for.
    for (int32_t round = 0; round < kUserColumns; ++round) {
        for (int32_t i = 0; i < kUserColumns; ++i) {
            bool any = false;
            for (int32_t j = 0; j < kUserColumns; ++j)
                any |= v[j] && flags[i][j];
            v[i] = any;
        }
    }
    for (bool b : v) {
        if (b) {
            ErrorReporterPtr->addError(kCircular);
            return 1;
        }
    }
    return 0;
}

// Returns 0 when the whole order is done and 1 at the first failure. A failure leaves the order as
// it was, while programs handed over before it stay in their slots. An empty order trips the
// assert.
int32_t compileInCodeGenOrder(uint8_t* table, MathMeasStatus* status, MathMeasDBptrs* dbPointers,
                              uint8_t* order, int32_t* passCount, const int16_t* states,
                              const int32_t* mathTokenStacks, int32_t* mathPrograms,
                              const int32_t* measTokenStacks, int32_t* measPrograms,
                              int32_t* histogramProgram)
{
    if (circularDependencyCheck(table, states) == 1)
        return 1;
    const int32_t curCount = countOf(order);
    SYS_ASSERT(curCount != 0);
    // 63 pairs take 126 bytes, the most whole pairs a positive int8_t count can hold.
    uint8_t pairs[63][2];
    const int32_t n = codeGenOrderPairs(order, pairs, 63);
    for (int32_t p = 0; p < n; ++p) {
        const int32_t row = pairs[p][0];
        // The order is a client-writable block: a pair that names no user this
        // pass compiles (a channel, a reference, the further users) is passed
        // over like an inactive one rather than stopping "tmgr".
        const bool compiled = row == CODE_GEN_IMMEDIATE_ROW || (row >= kMathFirstRow && row < kRefFirstRow) ||
                              (row >= kMeasFirstRow && row <= kHistogramRow);
        // The immediate row is compiled whatever states holds, and the test order keeps it from
        // indexing states.
        if (!compiled || (row != CODE_GEN_IMMEDIATE_ROW && states[row] == 0))
            continue;
        if (row == CODE_GEN_IMMEDIATE_ROW || (row >= kMeasFirstRow && row < kHistogramRow)) {
            // Slot 0 belongs to the immediate row, so measurements 1 to 8 in rows 12 to 19 use
            // slots 1 to 8.
            const int32_t index = row == CODE_GEN_IMMEDIATE_ROW ? 0 : row - 11;
            dbPointers->kind = kDefinitionMeas;
            MathMeasTokenStack* stack = tokenStackFind(static_cast<uint32_t>(measTokenStacks[index]));
            // A slot never given a type has no definition: switched on, it has
            // nothing to run (the math block passes over it).
            if (stack == nullptr)
                continue;
            MathMeas_RTL_Data* program = MathMeas_Expression_Analyzier(stack, dbPointers, status);
            if (status->MathMeasIsError() || program == nullptr) {
                // The program belongs to this function until it is registered, so the failure
                // paths delete it; deleting null does nothing.
                delete program;
                ErrorReporterPtr->addError(kMeasIncompatible);
                return 1;
            }
            handOverProgram(&measPrograms[index], kMeasProgram, index,
                            static_cast<int32_t>(mathProgramRegister(program)));
        } else if (row >= kMathFirstRow && row < kRefFirstRow) {
            const int32_t index = row - kMathFirstRow;
            dbPointers->kind = kDefinitionMath;
            mathmeas_idx_of_math_being_compiled = index;
            MathMeasTokenStack* stack = tokenStackFind(static_cast<uint32_t>(mathTokenStacks[index]));
            // Unlike a measurement, an active math without a definition fails the pass.
            if (stack == nullptr) {
                recordNonRecoverable(status, "This math has an empty DEFINE string");
                ErrorReporterPtr->addError(kEmptyMath);
                return 1;
            }
            MathMeas_RTL_Data* program = MathMeas_Expression_Analyzier(stack, dbPointers, status);
            if (status->MathMeasIsError() || program == nullptr) {
                delete program;
                const int32_t code = status->MathMeasFetchErrorCode();
                ErrorReporterPtr->addError(code != 0 ? static_cast<uint32_t>(code) : kMathSemantic);
                return 1;
            }
            if (program->checkCodeBlockComplexity() == 0) {
                delete program;
                recordNonRecoverable(status, "This math expression is too complex");
                return 1;
            }
            const uint32_t temps = mathTemporaryCount(program);
            handOverProgram(&mathPrograms[index], kMathProgram, index,
                            static_cast<int32_t>(mathProgramRegister(program)));
            setResourceTableForTempMathBytes(table, index, temps);
        } else if (row == kHistogramRow) {
            dbPointers->kind = kDefinitionHistogram;
            const uint32_t source = dbDirty->getEnum(kHistogramSource, dbErrorAssert, 0);
            const bool horizontal = dbDirty->getEnum(kHistogramFunction, dbErrorAssert, 0) == kHistoHoriz;
            // The histogram's definition is built as text on each pass: "HISTO1 /= source" for a
            // horizontal one, "HISTO1 *= source" otherwise.
            char text[64];
            std::snprintf(text, sizeof text, "%s%ld %s %s", "HISTO", 1L, horizontal ? "/=" : "*=",
                          buildSource(source));
            MathMeasTokenStack* stack = MathMeas_Expression_Tokenizer(text, status);
            SYS_ASSERT(stack != nullptr && !status->MathMeasIsError());
            MathMeas_RTL_Data* program = MathMeas_Expression_Analyzier(stack, dbPointers, status);
            // This stack was made here and is deleted here; the math and measurement stacks are
            // looked up by handle and left alone.
            delete stack;
            if (status->MathMeasIsError() || program == nullptr) {
                delete program;
                ErrorReporterPtr->addError(kHistogramNotAllowed);
                return 1;
            }
            handOverProgram(histogramProgram, kHistogramProgram, -1,
                            static_cast<int32_t>(mathProgramRegister(program)));
        } else {
            SYS_ASSERT(!"a user row of the order");
        }
    }
    // Reached only when no pair failed. The zero count empties the order, and the next pair added
    // decides again between queue and stack.
    setCount(order, 0);
    rlTrigger = 1;
    if (passCount != nullptr)
        --*passCount;
    return 0;
}

// Writes a request for each math, measurement or histogram that is active in the checkpoint and
// inactive now. The record is a big-endian 16-bit count, two zero bytes, then a big-endian 32-bit
// slot per request. Math 2 and the histogram stopping give count 2 and slots 6 and 22.
void calculateKillRequests(dbmsBlock* killRequests, const int16_t* activation, const int16_t* checkpoint)
{
    if (killRequests == nullptr || killRequests->data == nullptr)
        return;
    uint8_t record[MATH_KILL_BLOCK_BYTES] = {};
    uint16_t count = 0;
    auto stopped = [&](int row) { return checkpoint[row] != 0 && activation[row] == 0; };
    auto kill = [&](uint32_t slot) {
        if (count >= MATH_KILL_MAX)
            return;
        uint8_t* at = record + 4 + 4 * count++;
        at[0] = static_cast<uint8_t>(slot >> 24);
        at[1] = static_cast<uint8_t>(slot >> 16);
        at[2] = static_cast<uint8_t>(slot >> 8);
        at[3] = static_cast<uint8_t>(slot);
    };
    for (int m = 0; m < 4; ++m) {
        if (stopped(kMathFirstRow + m))
            kill(5 + m);
    }
    for (int k = 1; k <= 8; ++k) {
        if (stopped(kMeasFirstRow + k - 1))
            kill(13 + k);
    }
    if (stopped(kHistogramRow))
        kill(22);
    record[0] = static_cast<uint8_t>(count >> 8);
    record[1] = static_cast<uint8_t>(count);
    // The whole record is written even when nothing stopped, so a count of 0 replaces earlier
    // requests. The data buffer must have room for MATH_KILL_BLOCK_BYTES.
    std::memcpy(killRequests->data, record, sizeof record);
    killRequests->length = MATH_KILL_BLOCK_BYTES;
}
