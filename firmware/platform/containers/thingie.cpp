/*
 * Checks class ids before an object is handed out as an untyped pointer or compared, so that
 * implementations can cast without run-time type information.
 */
#include "platform/thingie.h"

#include "platform/sys_assert.h"

void* Thingie::asPointerTo(int kind)
{
    int myKind = classID();
    SYS_ASSERT(myKind == kind);
    return self();
}

void* Thingie::asMyKindOfThingie(Thingie& other) const
{
    return other.asPointerTo(classID());
}

// A pure virtual destructor still needs a body, because derived destructors call it.
EqualityTestable::~EqualityTestable() = default;

bool EqualityTestable::operator==(const EqualityTestable& other) const
{
    return classID() == other.classID() && testEquality(other);
}
