// Change notification: after a transaction the transaction manager asks the
// notifier to hand each client the sorted list of its registered pairs that the
// transaction changed. Clients register their notification functions at their
// start-up; deliveries run in the "tmgr" task.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "paramdb/change_list.h"
#include "paramdb/change_notify_records.h"

#define TMGR_MAX_NOTIFY_REGISTRATIONS 16
#define TMGR_NOTIFY_NAME_LEN 128

// Receives count (at least 1) distinct pairs sorted by identifier (unsigned) and
// element (signed); the array is valid during the call only. Returns 0.
typedef int32_t (*TmgrChangeNotifyFcn)(void* clientData, int32_t count,
                                       CNotifyParamRecordType* records);

struct TmgrNotifyRegistration {
    // 0 marks an unused slot and ends a scan. Stored last, once the slot is
    // complete, so a delivery running meanwhile sees all of it or none.
    std::atomic<uint32_t> clientId{0};
    void* clientData = nullptr;
    TmgrChangeNotifyFcn function = nullptr;
    char name[TMGR_NOTIFY_NAME_LEN] = {};
};

class TmgrChangeNotify {
public:
    explicit TmgrChangeNotify(TmgrParameterChangeList* changeList);
    TmgrChangeNotify(const TmgrChangeNotify&) = delete;
    TmgrChangeNotify& operator=(const TmgrChangeNotify&) = delete;

    // Several registrations may share a client identifier; all are called.
    void registerFcnForChangeNotification(uint32_t clientId, void* clientData,
                                          TmgrChangeNotifyFcn function, const char* functionName);
    // clientFilter 0 notifies every client, any other value only that client.
    // The change list is left as it is.
    void deliverChangeNotifications(uint32_t clientFilter);
    // Calls every registration of clientId in registration order.
    void executeClientNotificationFunction(uint32_t clientId, int32_t count,
                                           CNotifyParamRecordType* records);
    void printChangeNotList(uint32_t clientId, int32_t count, const CNotifyParamRecordType* records);

    int32_t getNumRegistrations() const { return numRegistrations.load(); }
    const TmgrNotifyRegistration& registration(int32_t slot) const { return registrations[slot]; }

private:
    TmgrParameterChangeList* changeList;
    std::atomic<int32_t> numRegistrations{0};
    TmgrNotifyRegistration registrations[TMGR_MAX_NOTIFY_REGISTRATIONS];
    std::mutex registrationLock;   // between registering tasks only
};

extern TmgrChangeNotify* TmgrChangeNotifierPtr;

// qsort order of notification records: identifier unsigned, then element signed.
int cnotParamCompare(const void* a, const void* b);
