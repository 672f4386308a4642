// Singly linked lists: plain, without duplicates (SetList) and sorted without
// duplicates (OrderedSetList). Contents that are objects are stored as Thingie
// pointers; those of a SetList are EqualityTestable. Insertion and removal in every list of the firmware
// are serialised by one recursive lock, List::mutex; first(), size() and walks
// along next() take no lock.
#pragma once
#include <cstdint>

class CritSection;

class ListNode {
public:
    explicit ListNode(void* content = nullptr) : content_(content) {}

    void installAfter(ListNode* previous);   // links this node behind previous
    ListNode* next() const { return next_; }
    void precede(ListNode* node) { next_ = node; }
    void* content() const { return content_; }

private:
    ListNode* next_ = nullptr;
    void* content_;
};

// What a list does with a node it drops (may receive null).
typedef void (*ListNodeDestructor)(ListNode* node);

// Content memory is released with operator delete (contents are made with new).
void lndContents(ListNode* node);                // the content's memory, no destructor
void lndContentThingie(ListNode* node);          // the content through its virtual destructor
void lndNodeAndContents(ListNode* node);         // the content's memory, then the node
void lndNodeAndContentThingie(ListNode* node);   // the content's destructor, then the node
void lndNodeOnly(ListNode* node);                // the node

// The list object is its own head node: next() is the first element.
class List : public ListNode {
public:
    explicit List(ListNodeDestructor destructor);
    // Frees only the list object; owners call discardContents first.
    ~List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void addNode(ListNode* node);   // at the front
    ListNode* first() const { return next(); }
    uint32_t size() const { return size_; }
    ListNode* decapitate();         // unlinks the first node; null when empty
    void discardContents();

    static CritSection* mutex;

protected:
    // Ends an add that found the new node's content present as p (caller holds the lock).
    ListNode* dropDuplicate(ListNode* node, ListNode* present);

    ListNodeDestructor destructor;
    uint32_t size_ = 0;
};

class SetList : public List {
public:
    explicit SetList(ListNodeDestructor destructor) : List(destructor) {}
    // Returns the node that holds the content afterwards: the new one, or the one
    // already present (the new node is then dropped). Contents are EqualityTestable.
    ListNode* addNode(ListNode* node);
};

class OrderedSetList : public List {
public:
    explicit OrderedSetList(ListNodeDestructor destructor) : List(destructor) {}
    virtual ~OrderedSetList() = default;
    // Negative, zero or positive as the new content sorts before, with or after the present one.
    virtual int compare(void* newContent, void* presentContent) = 0;
    // Keeps ascending order of compare; returns the node holding the content afterwards.
    ListNode* addNode(ListNode* node);
};
