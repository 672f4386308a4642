// Look-ups of the database object over the notification registries and the
// definition's aggregate-notification and parameter change-list tables.
#include <cstdlib>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"

namespace {

// Capacity of the array in dbmsGetClientsToNotify. The assertion there spells the same bound as 5,
// so the two must change together.
constexpr int32_t kMaxClientsToNotify = 5;

// count must be above 0, because malloc of zero bytes may return null and trip the assertion. The
// caller owns the memory and releases it with free.
template <typename T>
T* allocArray(int32_t count)
{
    auto* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
    SYS_ASSERT(p != nullptr);
    return p;
}

}  // namespace

// Collects, in list order, the client of each registry that holds exactly this pair. The caller
// frees the array.
int32_t dbmsDbObject::dbmsGetClientsToNotify(uint32_t, uint32_t paramId, int32_t* numberOfClients,
                                             uint32_t** clients, int32_t elem)
{
    *numberOfClients = 0;
    *clients = allocArray<uint32_t>(kMaxClientsToNotify);
    for (CNotifyRegistryNode* node = cnotGetNextRegistry(nullptr); node != nullptr;
         node = cnotGetNextRegistry(node)) {
        if (!node->registry->isParameterRegistered(paramId, elem))
            continue;
        // Checked before the write, so a sixth matching registry stops here instead of running
        // past the array.
        SYS_ASSERT(*numberOfClients < 5);
        (*clients)[(*numberOfClients)++] = node->registry->changeNotifClientId();
    }
    // With no match the array is released at once, so a count of 0 comes with a null pointer and
    // leaves the caller nothing to free.
    if (*numberOfClients == 0) {
        std::free(*clients);
        *clients = nullptr;
    }
    return 0;
}

int32_t dbmsDbObject::dbmsGetParametersNotifyingClient(uint32_t, uint32_t notifyClient,
                                                       int32_t* count,
                                                       dbmsParameterChangeNoticeType** list)
{
    *count = 0;
    *list = nullptr;
    for (CNotifyRegistryNode* node = cnotGetNextRegistry(nullptr); node != nullptr;
         node = cnotGetNextRegistry(node)) {
        // Only the access-key part of the two identifiers is compared, so they may differ
        // elsewhere and still match.
        if (DBMS_ACCESS_KEY(node->registry->changeNotifClientId()) != DBMS_ACCESS_KEY(notifyClient))
            continue;
        *list = node->registry->copyEntries(count);
        // The first matching registry supplies the whole answer; later ones with the same key are
        // not merged in.
        break;
    }
    return 0;
}

int32_t dbmsDbObject::dbmsGetAggregatesToNotify(uint32_t, uint32_t paramId, int32_t* count,
                                                uint32_t** aggregates, int32_t elem)
{
    currentCmdInProgress = dbmsAggNotifyCmd;
    *count = 0;
    *aggregates = nullptr;
    dbmsParameterHeaderType header;
    int32_t status = dbmsGetParameterHeaderInfo(paramId, elem, &header);
    if (status != 0)
        return status;
    // A location word of 0 means the parameter has no aggregates: success, with count 0 and a null
    // array.
    if (header.aggregateNotifyLocation == 0)
        return 0;

    // Bits 7-23 of the location word: a byte offset into table 87, where a count
    // is followed by that many aggregate identifiers.
    uint32_t offset = (header.aggregateNotifyLocation >> 7) & 0x1FFFFu;
    uint32_t tableBytes = tocEntry(dbmsAggNotifyTbl).size();
    // A location word of 0xA00 gives offset 20. In a 40-byte table the count at 20 to 23 fits,
    // leaving room for (40 - 20 - 4) / 4 = 4 identifiers. The offset is at most 0x1FFFF, so adding
    // 4 cannot wrap.
    SYS_ASSERT(offset + 4 <= tableBytes);
    const uint8_t* p = definitionImage + tablePosition(dbmsAggNotifyTbl, 0) + offset;
    uint32_t n = dbmsGetBE32(p);
    // Dividing the space left, rather than multiplying n by 4, keeps a huge n from overflowing
    // past the test. The subtraction cannot go below zero because of the assertion above.
    SYS_ASSERT(n <= (tableBytes - offset - 4) / 4);
    if (n == 0)
        return 0;
    *aggregates = allocArray<uint32_t>(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n; ++i)
        (*aggregates)[i] = dbmsGetBE32(p + 4 + 4 * i);
    *count = static_cast<int32_t>(n);
    return 0;
}

int32_t dbmsDbObject::dbmsGetParameterChangeList(uint32_t, int32_t* count,
                                                 dbmsParameterChangeListType* out)
{
    currentCmdInProgress = dbmsChangeListCmd;
    const dbmsTocEntryType& table = tocEntry(dbmsParamChangeListTbl);
    *count = static_cast<int32_t>(table.numElements);
    // A null out asks for the count alone, so a caller can size its array and call again.
    if (out == nullptr || *count == 0)
        return 0;
    // Each record is read as 8 bytes, so a table element may be longer than that but not shorter.
    SYS_ASSERT(table.elementSize >= sizeof(dbmsParameterChangeListType));
    // The area keeps the board's byte order; the records are the host's.
    for (int32_t k = 0; k < *count; ++k) {
        const uint8_t* p = definitionImage + tablePosition(dbmsParamChangeListTbl, static_cast<uint32_t>(k));
        out[k].paramId = dbmsGetBE32(p);
        out[k].elem = static_cast<int32_t>(dbmsGetBE32(p + 4));
    }
    return 0;
}
