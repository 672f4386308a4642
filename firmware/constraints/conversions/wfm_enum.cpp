#include "constraints/conversions/wfm_enum.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

const uint32_t wfmID[MAXWFMS] = {
    WFMch1, WFMch2, WFMch3, WFMch4, WFMmath1, WFMmath2, WFMmath3, WFMmath4,
    WFMref1, WFMref2, WFMref3, WFMref4,
};

const WfmParticularsType WfmParticulars[MAXWFMS] = {
    {wfmClassChannel, 0}, {wfmClassChannel, 1}, {wfmClassChannel, 2}, {wfmClassChannel, 3},
    {wfmClassMath, 0},    {wfmClassMath, 1},    {wfmClassMath, 2},    {wfmClassMath, 3},
    {wfmClassRef, 0},     {wfmClassRef, 1},     {wfmClassRef, 2},     {wfmClassRef, 3},
};

namespace {

// Position 1-12 named by text; any value outside 1-12 when the text names none.
long wfmPositionOfText(const char* text)
{
    static const struct {
        const char* prefix;
        long offset;
    } prefixes[] = {{"CH", 0}, {"MATH", 4}, {"REF", 8}};
    for (const auto& p : prefixes) {
        size_t length = std::strlen(p.prefix);
        if (std::strncmp(text, p.prefix, length) == 0) {
            long n = std::strtol(text + length, nullptr, 10);
            // A number far out of range stays out of range without overflowing.
            return (n < -MAXWFMS || n > MAXWFMS) ? 0 : n + p.offset;
        }
    }
    return 0;
}

}  // namespace

uint32_t convertStringToWfmEnum(const char* text)
{
    long index = wfmPositionOfText(text);
    SYS_ASSERT(index > 0 && index <= MAXWFMS);
    return wfmID[index - 1];
}

uint32_t convertIndexToWfmEnum(uint32_t wfmIndex)
{
    // Widened to a signed value: an index of -1 passed as unsigned fails the same
    // check, and an unsigned ">= 0" would be a warning.
    int64_t index = wfmIndex;
    SYS_ASSERT(index >= 0 && index < MAXWFMS);
    return wfmID[index];
}

uint16_t convertWfmEnumToIndex(uint32_t id)
{
    if (id == MEAShistogram)
        return MEAS_HISTOGRAM_INDEX;
    for (uint16_t i = 0; i < MAXWFMS; ++i) {
        if (wfmID[i] == id)
            return i;
    }
    SYS_logMsg("convertWfmEnumToIndex does not understand WFM ID 0x%x\n", id);
    SYS_ASSERT(0);
    return 0;
}

int wfmEnumValCompare(const void* a, const void* b)
{
    uint32_t first = static_cast<uint32_t>(*static_cast<const int32_t*>(a));
    uint32_t second = static_cast<uint32_t>(*static_cast<const int32_t*>(b));
    uint16_t i = convertWfmEnumToIndex(first == WFMnone ? MEAShistogram : first);
    uint16_t j = convertWfmEnumToIndex(second == WFMnone ? MEAShistogram : second);
    return i < j ? -1 : (i > j ? 1 : 0);
}

void sortWfmEnumList(int32_t* list, int32_t count)
{
    if (count < 2)
        return;
    std::qsort(list, static_cast<size_t>(count), sizeof list[0], wfmEnumValCompare);
    // A removal pulls the next entry into place i, which may repeat list[i] again,
    // so i stays; the WFMnone fill at the end is not compared any more.
    int32_t live = count;
    int32_t i = 0;
    while (i < live - 1) {
        if (list[i] == list[i + 1]) {
            std::memmove(&list[i + 1], &list[i + 2],
                         static_cast<size_t>(count - i - 2) * sizeof list[0]);
            list[count - 1] = static_cast<int32_t>(WFMnone);
            --live;
        } else {
            ++i;
        }
    }
}

const WfmParticularsType* particularsOfWfmEnum(int32_t id)
{
    uint16_t index = convertWfmEnumToIndex(static_cast<uint32_t>(id));
    // MEAShistogram has an index but no particulars.
    SYS_ASSERT(index < MAXWFMS);
    return &WfmParticulars[index];
}

// The kernel shell reaches every global function.
SHELL_FUNC(convertStringToWfmEnum);
SHELL_FUNC(convertIndexToWfmEnum);
SHELL_FUNC(convertWfmEnumToIndex);
