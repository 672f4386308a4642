// Objects that carry a class id, so that a list can compare contents of any
// class without run-time type information.
#pragma once

class Thingie {
public:
    virtual ~Thingie() = default;
    virtual int classID() const = 0;
    virtual void* self() = 0;                 // the object as its most-derived type
    virtual void* asPointerTo(int kind);      // self(), asserting the class id is kind

    // The other object as this object's type.
    void* asMyKindOfThingie(Thingie& other) const;
};

class EqualityTestable : public Thingie {
public:
    ~EqualityTestable() override = 0;
    int classID() const override = 0;
    void* self() override = 0;
    // Compares with an object of the same class.
    virtual bool testEquality(const EqualityTestable& other) const = 0;

    // Objects of different classes are never equal.
    bool operator==(const EqualityTestable& other) const;
};
