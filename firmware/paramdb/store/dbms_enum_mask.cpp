// Enable and gray-out bits of enumeration lists, by enumerator identifier.
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"

namespace {

// List position of enumId; a missing identifier is a caller's fault.
int positionOf(const dbmsEnumList* list, uint32_t enumId)
{
    for (int32_t i = 0; i < list->numValues && i < DBMS_MAX_ENUM_VALUES; ++i)
        if (list->values[i] == enumId)
            return i;
    return -1;
}

}  // namespace

void setMaskBitFor(dbmsEnumMaskType* mask, const dbmsEnumList* list, uint32_t enumId, bool on)
{
    int i = positionOf(list, enumId);
    if (i < 0)
        SYS_ASSERT(false);
    uint64_t bit = 1ULL << (i % 64);
    uint64_t& word = mask->word[2 - i / 64];
    if (on)
        word |= bit;
    else
        word &= ~bit;
}

bool getMaskBitFor(const dbmsEnumMaskType* mask, const dbmsEnumList* list, uint32_t enumId)
{
    int i = positionOf(list, enumId);
    if (i < 0)
        SYS_ASSERT(false);
    return (mask->word[2 - i / 64] >> (i % 64)) & 1ULL;
}

// Constraints enable by identifier whatever a list offers: an enumerator the
// list lacks has no bit to change.
void dbmsEnumList::setEnable(uint32_t enumId, bool on)
{
    if (positionOf(this, enumId) >= 0)
        setMaskBitFor(&enableMask, this, enumId, on);
}

void dbmsEnumList::setGrayout(uint32_t enumId, bool on)
{
    setMaskBitFor(&grayMask, this, enumId, on);
}

bool dbmsEnumList::getEnable(uint32_t enumId) const
{
    return getMaskBitFor(&enableMask, this, enumId);
}
