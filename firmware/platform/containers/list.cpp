#include "platform/list.h"

#include <cstddef>
#include <new>
#include "platform/crit_section.h"
#include "platform/sys_assert.h"
#include "platform/thingie.h"

CritSection* List::mutex = nullptr;

namespace {

// Scoped hold of the lock shared by all lists.
class ListLock {
public:
    ListLock() { List::mutex->enter(); }
    ~ListLock() { List::mutex->leave(); }
};

}

void ListNode::installAfter(ListNode* previous)
{
    next_ = previous->next();
    previous->precede(this);
}

void lndContents(ListNode* node)
{
    if (nullptr != node) {
        ::operator delete(node->content());
    }
}

void lndContentThingie(ListNode* node)
{
    if (nullptr != node && nullptr != node->content()) {
        delete static_cast<Thingie*>(node->content());
    }
}

void lndNodeAndContents(ListNode* node)
{
    if (nullptr != node) {
        ::operator delete(node->content());
        delete node;
    }
}

void lndNodeAndContentThingie(ListNode* node)
{
    if (nullptr != node) {
        if (nullptr != node->content()) {
            delete static_cast<Thingie*>(node->content());
        }
        delete node;
    }
}

void lndNodeOnly(ListNode* node)
{
    delete node;
}

List::List(ListNodeDestructor destructor) : destructor(destructor)
{
    // The first list creates the shared lock; later ones find it.
    static CritSection* const shared = (mutex = new CritSection);
    (void)shared;
}

void List::addNode(ListNode* node)
{
    ListLock lock;
    node->installAfter(this);
    ++size_;
}

ListNode* List::decapitate()
{
    ListLock lock;
    ListNode* node = first();
    if (nullptr != node) {
        precede(node->next());
        node->precede(nullptr);
        --size_;
    }
    return node;
}

void List::discardContents()
{
    while (ListNode* node = decapitate()) {
        if (nullptr != destructor) {
            destructor(node);
        }
    }
}

ListNode* List::dropDuplicate(ListNode* node, ListNode* present)
{
    if (present == node) {
        return present;
    }
    if (present->content() == node->content()) {
        delete node;   // the content is shared with the present node
        return present;
    }
    SYS_ASSERT(NULL != destructor);
    destructor(node);
    return present;
}

namespace {

bool sameOrEqual(ListNode* present, ListNode* node)
{
    if (present == node || present->content() == node->content()) {
        return true;
    }
    if (nullptr == present->content() || nullptr == node->content()) {
        return false;
    }
    return *static_cast<EqualityTestable*>(static_cast<Thingie*>(present->content())) ==
           *static_cast<EqualityTestable*>(static_cast<Thingie*>(node->content()));
}

}

ListNode* SetList::addNode(ListNode* node)
{
    ListLock lock;
    for (ListNode* p = first(); nullptr != p; p = p->next()) {
        if (sameOrEqual(p, node)) {
            return dropDuplicate(node, p);
        }
    }
    node->installAfter(this);
    ++size_;
    return node;
}

ListNode* OrderedSetList::addNode(ListNode* node)
{
    ListLock lock;
    ListNode* previous = this;
    for (ListNode* p = first(); nullptr != p; p = p->next()) {
        if (p == node || p->content() == node->content()) {
            return dropDuplicate(node, p);
        }
        int order = compare(node->content(), p->content());
        if (0 == order) {
            return dropDuplicate(node, p);
        }
        if (order < 0) {
            break;
        }
        previous = p;
    }
    node->installAfter(previous);
    ++size_;
    return node;
}
