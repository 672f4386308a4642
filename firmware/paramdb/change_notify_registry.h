// One registry per change-notification client: the (parameter, element) pairs the
// client wants to hear about. Clients register from their own tasks while the
// transaction manager reads during deliveries, so each registry has its own lock.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "paramdb/change_notify_records.h"

// Non-zero: every delivery also prints itself (bit 4 of DbDebug).
extern int32_t ChangeNotifyDebug;

class ChangeNotifyRegistry {
public:
    explicit ChangeNotifyRegistry(uint32_t clientId);
    ~ChangeNotifyRegistry();

    int32_t registerParameter(uint32_t paramId, int32_t elem);
    // elem -1 removes the identifier with all its elements.
    int32_t unregisterParameter(uint32_t paramId, int32_t elem);
    // Exact match: a registration with element -1 matches only element -1.
    bool isParameterRegistered(uint32_t paramId, int32_t elem) const;
    uint32_t changeNotifClientId() const { return clientId; }
    int32_t numEntries() const;
    // out holds numEntries() records.
    void getEntries(dbmsParameterChangeNoticeType* out) const;
    void printRegistry() const;

private:
    uint32_t clientId;
    mutable std::mutex lock;
    std::map<uint32_t, std::set<int32_t>> entries;
};

// The registry list: the order of delivery (mapper, host-link proxy, GPIB).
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
