/*
 * Keeps each client's set of pairs and the linked list through which deliveries find the
 * registries. A registry's own lock guards its pairs, while listLock guards the links between
 * nodes; no function here holds both at once. Constructing a registry does not put it on the list:
 * cnotAddRegistry does, and the destructor takes it off. The shell commands look a pointer up in
 * the list before they use it.
 */
#include "paramdb/change_notify_registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t ChangeNotifyDebug = 0;

namespace {

// Bounds both a single formatted piece and the finished line, including newline and terminator.
constexpr size_t kPrintLineLen = 256;

std::mutex listLock;
CNotifyRegistryNode* listHead = nullptr;
CNotifyRegistryNode* listTail = nullptr;

// A destroyed registry leaves the list (the firmware's live forever; tests' do not).
void cnotRemoveRegistry(ChangeNotifyRegistry* registry)
{
    // Unlinks the first node that names the registry; one that was never added is simply not
    // found.
    std::lock_guard<std::mutex> guard(listLock);
    CNotifyRegistryNode* prev = nullptr;
    for (CNotifyRegistryNode* n = listHead; n != nullptr; prev = n, n = n->next) {
        if (n->registry != registry)
            continue;
        (prev ? prev->next : listHead) = n->next;
        // When the last node goes, the tail steps back to its predecessor, or to null if the list
        // is now empty. A stale tail would make the next append write into the deleted node.
        if (listTail == n)
            listTail = prev;
        delete n;
        return;
    }
}

// Appends printf output to line, keeping it within the print buffer.
template <typename... Args>
void appendTo(std::string& line, const char* format, Args... args)
{
    // snprintf cuts one piece at 255 characters, but the line can still grow past that over
    // several calls, so printRegistry trims it at the end.
    char piece[kPrintLineLen];
    std::snprintf(piece, sizeof piece, format, args...);
    line.append(piece);
}

}  // namespace

ChangeNotifyRegistry::ChangeNotifyRegistry(uint32_t clientIdArg) : clientId(clientIdArg) {}

ChangeNotifyRegistry::~ChangeNotifyRegistry()
{
    // The destructor body runs before the members are destroyed, so the list drops this registry
    // while its lock and pairs still exist.
    cnotRemoveRegistry(this);
}

int32_t ChangeNotifyRegistry::registerParameter(uint32_t paramId, int32_t elem)
{
    std::lock_guard<std::mutex> guard(lock);
    entries.add(paramId, elem);
    return 0;
}

int32_t ChangeNotifyRegistry::unregisterParameter(uint32_t paramId, int32_t elem)
{
    std::lock_guard<std::mutex> guard(lock);
    // With elements 2 and 5 registered for one identifier, passing 5 leaves element 2, while
    // passing -1 leaves neither.
    if (elem == -1)
        entries.removeParam(paramId);
    else
        entries.remove(paramId, elem);
    return 0;
}

bool ChangeNotifyRegistry::isParameterRegistered(uint32_t paramId, int32_t elem) const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.contains(paramId, elem);
}

int32_t ChangeNotifyRegistry::numEntries() const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.numPairs();
}

void ChangeNotifyRegistry::getEntries(dbmsParameterChangeNoticeType* out) const
{
    std::lock_guard<std::mutex> guard(lock);
    entries.getPairs(out);
}

dbmsParameterChangeNoticeType* ChangeNotifyRegistry::copyEntries(int32_t* count) const
{
    std::lock_guard<std::mutex> guard(lock);
    *count = entries.numPairs();
    // Leaving early avoids malloc of zero bytes, which may return null and would then look like a
    // failed allocation to the assertion.
    if (*count == 0)
        return nullptr;
    auto* out = static_cast<dbmsParameterChangeNoticeType*>(
        std::malloc(sizeof(dbmsParameterChangeNoticeType) * static_cast<size_t>(*count)));
    SYS_ASSERT(out != nullptr);
    entries.getPairs(out);
    return out;
}

void ChangeNotifyRegistry::printRegistry() const
{
    // Lines are made under the lock and logged after it, so a slow log task
    // never holds up a delivery.
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Each identifier gives one line, with its elements gathered behind it.
        for (const auto& entry : entries) {
            std::string line;
            appendTo(line, " parameter %#x, element(s) ", entry.first);
            for (int32_t elem : entry.second)
                appendTo(line, "%d ", elem);
            // A line longer than the buffer is cut at its end.
            if (line.size() > kPrintLineLen - 2)
                line.resize(kPrintLineLen - 2);
            // The text is at most 254 characters here, so newline and terminator bring it to 256.
            line += "\n";
            lines.push_back(line);
        }
    }
    for (const std::string& line : lines)
        SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(line.c_str()));
}

void cnotAddRegistry(ChangeNotifyRegistry* registry)
{
    std::lock_guard<std::mutex> guard(listLock);
    // A registry is to be added once: a second node would make every delivery match it again, and
    // the destructor removes just one node.
    CNotifyRegistryNode* node = new CNotifyRegistryNode{nullptr, registry};
    if (listTail)
        listTail->next = node;
    else
        listHead = node;
    listTail = node;
}

CNotifyRegistryNode* cnotGetNextRegistry(CNotifyRegistryNode* node)
{
    // The lock covers the reading of one link and not the whole walk, so a caller can take
    // registry locks or run client functions between steps. A node appended during a walk is still
    // reached if the walk has not yet ended.
    std::lock_guard<std::mutex> guard(listLock);
    return node == nullptr ? listHead : node->next;
}

namespace {

// The shell passes whatever number was typed: only a registry on the list is one.
bool knownRegistry(const ChangeNotifyRegistry* registry, const char* command)
{
    {
        // The typed pointer is only compared, not dereferenced, until a node matches it.
        std::lock_guard<std::mutex> guard(listLock);
        for (CNotifyRegistryNode* n = listHead; n != nullptr; n = n->next)
            if (n->registry == registry)
                return true;
    }
    std::printf("%s: %p is not a change-notification registry\n", command,
                static_cast<const void*>(registry));
    return false;
}

}  // namespace

void DbgPrintRegistry(ChangeNotifyRegistry* registry)
{
    if (knownRegistry(registry, "DbgPrintRegistry"))
        registry->printRegistry();
}

int32_t DbgAddEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem)
{
    // A result of -1 means the pointer is not on the list and nothing was changed.
    if (!knownRegistry(registry, "DbgAddEntry"))
        return -1;
    return registry->registerParameter(paramId, elem);
}

int32_t DbgRemoveEntry(ChangeNotifyRegistry* registry, uint32_t paramId, int32_t elem)
{
    if (!knownRegistry(registry, "DbgRemoveEntry"))
        return -1;
    return registry->unregisterParameter(paramId, elem);
}

SHELL_FUNC(DbgPrintRegistry);
SHELL_FUNC(DbgAddEntry);
SHELL_FUNC(DbgRemoveEntry);
