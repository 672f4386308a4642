// One registry per change-notification client: the (parameter, element) pairs the
// client wants to hear about. Clients change their registry from their own tasks
// while the transaction manager matches against it during deliveries, so every
// operation takes the registry's lock: a delivery sees a registration either
// complete or not at all.
#pragma once
#include <cstdint>
#include <mutex>

#include "paramdb/change_notify_records.h"
#include "paramdb/param_elem_dictionary.h"

// Non-zero: every delivery also prints itself (bit 4 of DbDebug).
extern int32_t ChangeNotifyDebug;

class ChangeNotifyRegistry {
public:
    explicit ChangeNotifyRegistry(uint32_t clientId);
    ~ChangeNotifyRegistry();
    ChangeNotifyRegistry(const ChangeNotifyRegistry&) = delete;
    ChangeNotifyRegistry& operator=(const ChangeNotifyRegistry&) = delete;

    int32_t registerParameter(uint32_t paramId, int32_t elem);
    // elem -1 removes the identifier with all its elements.
    int32_t unregisterParameter(uint32_t paramId, int32_t elem);
    // Exact match: a registration with element -1 matches only element -1.
    bool isParameterRegistered(uint32_t paramId, int32_t elem) const;
    uint32_t changeNotifClientId() const { return clientId; }
    int32_t numEntries() const;
    // out holds numEntries() records.
    void getEntries(dbmsParameterChangeNoticeType* out) const;
    // Count and pairs taken together, so a registration made between the two cannot
    // overrun the array: malloc'ed for the caller to free, null when empty.
    dbmsParameterChangeNoticeType* copyEntries(int32_t* count) const;
    void printRegistry() const;

private:
    uint32_t clientId;
    mutable std::mutex lock;
    ParamElemDictionary entries;
};

// The registry list: the order of delivery (mapper, host-link proxy, GPIB).
// Appended to, never shortened while the firmware runs.
struct CNotifyRegistryNode {
    CNotifyRegistryNode* next;
    ChangeNotifyRegistry* registry;
};

void cnotAddRegistry(ChangeNotifyRegistry* registry);
// The node after node, the first node for null, null at the end.
CNotifyRegistryNode* cnotGetNextRegistry(CNotifyRegistryNode* node);

// Shell commands.
void DbgPrintRegistry(ChangeNotifyRegistry* registry);
int32_t DbgAddEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem);
int32_t DbgRemoveEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem);
