#include "mathmeas/compiler/math_codegen.h"

#include <algorithm>
#include <cstring>

#include "mathmeas/compiler/math_resources.h"
#include "mathmeas/compiler/resource_table_dump.h"

int32_t mathmeas_idx_of_math_being_compiled = 0;

namespace {

constexpr int kMaths = 4;
constexpr int kMathElementFirst = 4;
constexpr int kCodeGenCapacity = 256;

uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    if (table == nullptr || table->data == nullptr || offset >= table->length)
        return 0;
    return table->data[offset];
}

bool isQueued(const dbmsBlock* queue, int element)
{
    const int32_t length = std::max(queue->length, 0);
    return std::find(queue->data, queue->data + length, static_cast<uint8_t>(element)) != queue->data + length;
}

}  // namespace

void may_addToCodeGenQueueOrStack(dbmsBlock* codeGenOrder, int32_t element)
{
    if (codeGenOrder == nullptr || codeGenOrder->data == nullptr)
        return;
    if (!isQueued(codeGenOrder, element) && std::max(codeGenOrder->length, 0) < kCodeGenCapacity) {
        codeGenOrder->data[std::max(codeGenOrder->length, 0)] = static_cast<uint8_t>(element);
        codeGenOrder->length = std::max(codeGenOrder->length, 0) + 1;
    }
}

int32_t compileInCodeGenOrder(dbmsBlock* codeGenOrder, const dbmsNString* expressions,
                              int32_t* programHandles, dbmsBlock* resourceTable,
                              MathCompileStatus* status, int32_t* failedMath)
{
    *status = MathCompileStatus{0, 0, 0};
    *failedMath = -1;
    bool queued[kMaths] = {};
    for (int32_t i = 0; i < std::max(codeGenOrder->length, 0); ++i) {
        const int e = codeGenOrder->data[i];
        if (e >= kMathElementFirst && e < kMathElementFirst + kMaths)
            queued[e - kMathElementFirst] = true;
    }
    // A math whose queued sources are compiled goes next; a cycle (which the
    // compiler refuses anyway) falls back to queue order.
    bool done[kMaths] = {};
    for (int round = 0; round < kMaths; ++round) {
        int next = -1;
        for (int m = 0; m < kMaths && next < 0; ++m) {
            if (!queued[m] || done[m])
                continue;
            bool ready = true;
            for (int s = 0; s < kMaths; ++s) {
                if (s != m && queued[s] && !done[s] && cell(resourceTable, kMathElementFirst + s, m) != 0)
                    ready = false;
            }
            if (ready)
                next = m;
        }
        for (int m = 0; m < kMaths && next < 0; ++m) {
            if (queued[m] && !done[m])
                next = m;
        }
        if (next < 0)
            break;
        char text[DBMS_NSTRING_MAX_CHARS + 1] = {};
        const int32_t n = expressions[next].numChars;
        std::memcpy(text, expressions[next].chars, n > 0 && n <= DBMS_NSTRING_MAX_CHARS ? n : 0);
        if (newMathString(next, text, &programHandles[next], status, resourceTable) != 0) {
            *failedMath = next;
            break;
        }
        done[next] = true;
    }
    // What compiled leaves the queue; anything else queued stays.
    int32_t kept = 0;
    for (int32_t i = 0; i < std::max(codeGenOrder->length, 0); ++i) {
        const int e = codeGenOrder->data[i];
        if (e >= kMathElementFirst && e < kMathElementFirst + kMaths && done[e - kMathElementFirst])
            continue;
        if (e >= kMathElementFirst && e < kMathElementFirst + kMaths)
            codeGenOrder->data[kept++] = static_cast<uint8_t>(e);
    }
    codeGenOrder->length = kept;
    return status->failed;
}

int32_t sourceChangePropogationInMath(int32_t row, const dbmsBlock* resourceTable,
                                      const int16_t* activationStates, dbmsBlock* codeGenOrder)
{
    if (row < 0 || row >= RESOURCE_ACTIVATION_ROWS)
        return 0;
    int32_t queued = 0;
    bool reached[kMaths] = {};
    int pending[kMaths + 1];
    int count = 0;
    pending[count++] = row;
    while (count > 0) {
        const int r = pending[--count];
        for (int m = 0; m < kMaths; ++m) {
            if (reached[m] || kMathElementFirst + m == r || cell(resourceTable, r, m) == 0 ||
                activationStates[kMathElementFirst + m] == 0)
                continue;
            reached[m] = true;
            may_addToCodeGenQueueOrStack(codeGenOrder, kMathElementFirst + m);
            ++queued;
            pending[count++] = kMathElementFirst + m;
        }
    }
    return queued;
}

int32_t setMaxPossibleRecordLength(int32_t* maxRecordLength, int32_t minimum, int32_t maximum,
                                   int32_t wfmMemory, const dbmsBlock* resourceTable,
                                   const int16_t* activationStates, int32_t frameCount)
{
    const int32_t longest =
        calculateMaxPossibleRecordLength(wfmMemory, resourceTable, activationStates, frameCount);
    *maxRecordLength = std::max(minimum, std::min(longest, maximum));
    return 0;
}
