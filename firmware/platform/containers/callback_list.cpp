#include "platform/callback_list.h"

#include "platform/list.h"

UniqueCallback::UniqueCallback(void (*function)())
    : node_(static_cast<Thingie*>(this)), function(function), returnsInt(false)
{
}

UniqueCallback::UniqueCallback(int (*function)())
    : node_(static_cast<Thingie*>(this)),
      function(reinterpret_cast<void (*)()>(function)),
      returnsInt(true)
{
}

bool UniqueCallback::testEquality(const EqualityTestable& other) const
{
    auto* that = static_cast<UniqueCallback*>(const_cast<EqualityTestable&>(other).asPointerTo(classId));
    return that->function == function;
}

void UniqueCallback::perform()
{
    if (ListNode* next = node_.next()) {
        static_cast<UniqueCallback*>(static_cast<Thingie*>(next->content()))->perform();
    }
    if (returnsInt) {
        reinterpret_cast<int (*)()>(function)();
    } else {
        function();
    }
}

OrderedUniqueCallbackList::~OrderedUniqueCallbackList()
{
    delete list;
}

SetList* OrderedUniqueCallbackList::getList()
{
    if (nullptr == list) {
        list = new SetList(lndContents);
    }
    return list;
}

void OrderedUniqueCallbackList::addCallback(UniqueCallback* callback)
{
    // A callback with the same function already present keeps its place; the
    // list's node destructor frees the new one.
    getList()->addNode(callback->node());
}

void OrderedUniqueCallbackList::add(void (*function)())
{
    addCallback(new UniqueCallback(function));
}

void OrderedUniqueCallbackList::add(int (*function)())
{
    addCallback(new UniqueCallback(function));
}

void OrderedUniqueCallbackList::perform()
{
    if (ListNode* first = getList()->first()) {
        static_cast<UniqueCallback*>(static_cast<Thingie*>(first->content()))->perform();
    }
}
