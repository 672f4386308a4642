/*
 * Turns the change list into calls of the clients' notification functions. A delivery copies the
 * changed pairs, walks the registry list, selects the pairs each registry holds, sorts them and
 * passes them to every slot with that registry's client identifier. A client therefore needs both
 * a registry on the list and a registered function to hear of a change. Registering tasks fill the
 * slots under a mutex, which the delivering task does not take: it relies on the identifier being
 * stored last.
 */
#include "paramdb/change_notifier.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_logger_names.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

TmgrChangeNotify* TmgrChangeNotifierPtr = nullptr;

// Compares rather than subtracts: identifiers 0x80000001 and 1 differ by 0x80000000, which would
// turn negative as an int and reverse the order. Element -1 sorts ahead of element 0.
int cnotParamCompare(const void* a, const void* b)
{
    const auto* x = static_cast<const CNotifyParamRecordType*>(a);
    const auto* y = static_cast<const CNotifyParamRecordType*>(b);
    if (x->paramId != y->paramId)
        return x->paramId < y->paramId ? -1 : 1;
    if (x->elem != y->elem)
        return x->elem < y->elem ? -1 : 1;
    return 0;
}

TmgrChangeNotify::TmgrChangeNotify(TmgrParameterChangeList* changeListArg)
    : changeList(changeListArg)
{
}

// clientId must not be 0, since a slot holding 0 ends the scan and would hide the slots after it.
void TmgrChangeNotify::registerFcnForChangeNotification(uint32_t clientId, void* clientData,
                                                        TmgrChangeNotifyFcn function,
                                                        const char* functionName)
{
    SYS_ASSERT(functionName);
    bool notificationFunctionRegistryFull;
    {
        std::lock_guard<std::mutex> guard(registrationLock);
        // Slots are filled from the front and not given back, so the count is also the next free
        // index. With 16 taken, slot is 16 and nothing is written.
        int32_t slot = numRegistrations.load();
        notificationFunctionRegistryFull = slot >= TMGR_MAX_NOTIFY_REGISTRATIONS;
        if (!notificationFunctionRegistryFull) {
            TmgrNotifyRegistration& r = registrations[slot];
            r.clientData = clientData;
            r.function = function;
            std::snprintf(r.name, sizeof r.name, "%s", functionName);
            // The release store pairs with the acquire load in executeClientNotificationFunction:
            // a reader that sees this identifier also sees the data, function and name written
            // above it.
            r.clientId.store(clientId, std::memory_order_release);
            numRegistrations.store(slot + 1);
        }
    }
    // Outside the lock: the assertion stops this task, others may still register.
    SYS_ASSERT(!notificationFunctionRegistryFull);
}

void TmgrChangeNotify::deliverChangeNotifications(uint32_t clientFilter)
{
    int32_t n = changeList->getListSize();
    if (n == 0)
        return;
    std::vector<dbmsParameterChangeNoticeType> changed(static_cast<size_t>(n));
    changeList->getEntries(changed.data());

    std::vector<CNotifyParamRecordType> selection;
    // A selection cannot outgrow the n changed pairs, and clear keeps the capacity, so this one
    // allocation serves the whole walk.
    selection.reserve(static_cast<size_t>(n));
    for (CNotifyRegistryNode* node = cnotGetNextRegistry(nullptr); node != nullptr;
         node = cnotGetNextRegistry(node)) {
        ChangeNotifyRegistry* registry = node->registry;
        selection.clear();
        for (const dbmsParameterChangeNoticeType& c : changed)
            if (registry->isParameterRegistered(c.paramId, c.elem))
                selection.push_back({c.paramId, c.elem});
        uint32_t clientId = registry->changeNotifClientId();
        // Skipping an empty selection is what keeps the promise that a notification function
        // receives at least one record.
        if (selection.empty() || (clientFilter != 0 && clientFilter != clientId))
            continue;
        // The change list comes in no particular order, so the order promised to clients is made
        // here.
        std::qsort(selection.data(), selection.size(), sizeof(CNotifyParamRecordType),
                   cnotParamCompare);
        executeClientNotificationFunction(clientId, static_cast<int32_t>(selection.size()),
                                          selection.data());
    }
}

void TmgrChangeNotify::executeClientNotificationFunction(uint32_t clientId, int32_t count,
                                                         CNotifyParamRecordType* records)
{
    for (int32_t slot = 0; slot < TMGR_MAX_NOTIFY_REGISTRATIONS; ++slot) {
        const TmgrNotifyRegistration& r = registrations[slot];
        uint32_t slotClient = r.clientId.load(std::memory_order_acquire);
        // Slots fill from the front, so the first empty one means no later slot is in use.
        if (slotClient == 0)
            break;
        if (slotClient != clientId)
            continue;
        if (ChangeNotifyDebug != 0)
            printChangeNotList(clientId, count, records);
        // A function that returns anything but 0 trips the assertion, and the registrations after
        // it are then not called.
        bool errExecutingNotifyFcn = r.function(r.clientData, count, records) != 0;
        SYS_ASSERT(!errExecutingNotifyFcn);
    }
}

void TmgrChangeNotify::printChangeNotList(uint32_t clientId, int32_t count,
                                          const CNotifyParamRecordType* records)
{
    const char* clientName = dbmsGetClientName(clientId);
    for (int32_t i = 0; i < count; ++i) {
        // The key is a bare identifier, so dbmsParamValCompare gets an identifier pointer first
        // and a table element second. The search needs loggerParamStrings sorted in that
        // comparison's order.
        const auto* found = static_cast<const dbmsLoggerStringType*>(
            std::bsearch(&records[i].paramId, loggerParamStrings,
                         static_cast<size_t>(loggerNumParamStrings), sizeof(dbmsLoggerStringType),
                         dbmsParamValCompare));
        if (found == nullptr) {
            SYS_syncLogMsg("2 string lkup for paramId hash %#lx failed\n",
                           static_cast<_Vx_usr_arg_t>(records[i].paramId));
            // An identifier without a name loses only its own line; the remaining records are
            // still printed.
            continue;
        }
        char line[256];
        std::snprintf(line, sizeof line, "DB NOTIFY:%32s[%2ld] -> %-16s\n", found->name,
                      static_cast<long>(records[i].elem), clientName ? clientName : "");
        SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(line));
    }
}
