/*
 * Holds each client's wanted (parameter, element) pairs and links the registries into one list
 * that a delivery can walk from first to last. Constructing a registry does not list it:
 * cnotAddRegistry appends it, so the order of adding is the order of the walk, and the destructor
 * unlinks it. The list has one lock and each registry another for its entries; no function here
 * holds both at once.
 */
#include "paramdb/change_notify_registry.h"

#include <cstdio>

#include "platform/sys_log.h"
#include "shellSym.h"

int32_t ChangeNotifyDebug = 0;

namespace {

// Guards the head, the tail and every next link.
std::mutex listLock;
CNotifyRegistryNode* listHead = nullptr;
CNotifyRegistryNode* listTail = nullptr;

// A destroyed registry leaves the list (the firmware's live forever; tests' do not).
void cnotRemoveRegistry(ChangeNotifyRegistry* registry)
{
    std::lock_guard<std::mutex> guard(listLock);
    CNotifyRegistryNode* prev = nullptr;
    for (CNotifyRegistryNode* n = listHead; n != nullptr; prev = n, n = n->next) {
        if (n->registry != registry)
            continue;
        (prev ? prev->next : listHead) = n->next;
        // Without this step the next append would write through a deleted node; prev is null when
        // the list has become empty, which sends that append to the head.
        if (listTail == n)
            listTail = prev;
        delete n;
        return;
    }
}

}  // namespace

ChangeNotifyRegistry::ChangeNotifyRegistry(uint32_t clientIdArg) : clientId(clientIdArg) {}

ChangeNotifyRegistry::~ChangeNotifyRegistry()
{
    // A registry that was never added is simply not found.
    cnotRemoveRegistry(this);
}

int32_t ChangeNotifyRegistry::registerParameter(uint32_t paramId, int32_t elem)
{
    std::lock_guard<std::mutex> guard(lock);
    // The first element creates the set, and a repeated pair is stored once, so a single
    // unregister undoes it.
    entries[paramId].insert(elem);
    return 0;
}

int32_t ChangeNotifyRegistry::unregisterParameter(uint32_t paramId, int32_t elem)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(paramId);
    if (it == entries.end())
        return 0;
    if (elem == -1) {
        entries.erase(it);
    } else {
        it->second.erase(elem);
        // An identifier leaves with its last element, so the map keeps no empty sets.
        if (it->second.empty())
            entries.erase(it);
    }
    return 0;
}

bool ChangeNotifyRegistry::isParameterRegistered(uint32_t paramId, int32_t elem) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(paramId);
    return it != entries.end() && it->second.count(elem) != 0;
}

int32_t ChangeNotifyRegistry::numEntries() const
{
    std::lock_guard<std::mutex> guard(lock);
    int32_t n = 0;
    for (const auto& e : entries)
        n += static_cast<int32_t>(e.second.size());
    return n;
}

// Records come out by ascending identifier, then ascending element, whatever the order of
// registration.
void ChangeNotifyRegistry::getEntries(dbmsParameterChangeNoticeType* out) const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& e : entries)
        for (int32_t elem : e.second)
            *out++ = {e.first, elem};
}

void ChangeNotifyRegistry::printRegistry() const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& e : entries) {
        char line[256];
        // snprintf returns the length it wanted, so n can pass the buffer. At n = 250, "12345 "
        // wants 6 and gives 256: later elements are skipped, and the newline goes to byte 254,
        // before the terminator.
        int n = std::snprintf(line, sizeof line, " parameter %#x, element(s) ", e.first);
        for (int32_t elem : e.second)
            if (n >= 0 && n < static_cast<int>(sizeof line))
                n += std::snprintf(line + n, sizeof line - n, "%d ", elem);
        if (n >= 0 && n < static_cast<int>(sizeof line))
            std::snprintf(line + n, sizeof line - n, "\n");
        else
            line[sizeof line - 2] = '\n';   // cut at the buffer's end
        SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(line));
    }
}

// A registry is to be added once only, since its destructor unlinks a single node.
void cnotAddRegistry(ChangeNotifyRegistry* registry)
{
    std::lock_guard<std::mutex> guard(listLock);
    CNotifyRegistryNode* node = new CNotifyRegistryNode{nullptr, registry};
    if (listTail)
        listTail->next = node;
    else
        listHead = node;
    listTail = node;
}

// The node passed in must still be linked, as its next pointer is read here.
CNotifyRegistryNode* cnotGetNextRegistry(CNotifyRegistryNode* node)
{
    std::lock_guard<std::mutex> guard(listLock);
    return node == nullptr ? listHead : node->next;
}

void DbgPrintRegistry(ChangeNotifyRegistry* registry)
{
    registry->printRegistry();
}

int32_t DbgAddEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem)
{
    return registry->registerParameter(paramId, elem);
}

int32_t DbgRemoveEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem)
{
    return registry->unregisterParameter(paramId, elem);
}

SHELL_FUNC(DbgPrintRegistry);
SHELL_FUNC(DbgAddEntry);
SHELL_FUNC(DbgRemoveEntry);
