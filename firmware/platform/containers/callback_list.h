// Ordered list of callbacks in which each function occurs once; the functions
// run in the order they were first registered.
#pragma once
#include "platform/list.h"
#include "platform/thingie.h"

class UniqueCallback : public EqualityTestable {
public:
    enum { classId = 912 };

    explicit UniqueCallback(void (*function)());
    explicit UniqueCallback(int (*function)());   // the result is ignored
    ~UniqueCallback() override = default;

    int classID() const override { return classId; }
    void* self() override { return this; }
    bool testEquality(const EqualityTestable& other) const override;

    // Calls the callbacks after this one in the list, last first, then this one.
    void perform();
    ListNode* node() { return &node_; }

private:
    ListNode node_;   // its content is this callback
    void (*function)();
    bool returnsInt;  // only to call an int function through its own type
};

class OrderedUniqueCallbackList {
public:
    OrderedUniqueCallbackList() = default;
    // Deletes the list; the callbacks in it are not visited.
    ~OrderedUniqueCallbackList();
    OrderedUniqueCallbackList(const OrderedUniqueCallbackList&) = delete;
    OrderedUniqueCallbackList& operator=(const OrderedUniqueCallbackList&) = delete;

    void add(void (*function)());
    void add(int (*function)());
    // Must not run concurrently with add.
    void perform();
    SetList* getList();   // created on first use

private:
    void addCallback(UniqueCallback* callback);

    SetList* list = nullptr;
};
