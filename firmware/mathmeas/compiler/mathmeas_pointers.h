// An owner that releases its pointer the way it was allocated: through a
// release function, to a memory partition, or with free.
#pragma once
#include "memPartLib.h"

class MathMeas_Pointers {
public:
    MathMeas_Pointers(void* pointer = nullptr, mem_part* partition = nullptr, void (*release)(void*) = nullptr);
    // A release function or a partition with a null pointer is an internal fault.
    virtual ~MathMeas_Pointers() noexcept(false);
    MathMeas_Pointers(const MathMeas_Pointers&) = delete;
    MathMeas_Pointers& operator=(const MathMeas_Pointers&) = delete;

    void setPointer(void* pointer, mem_part* partition, void (*release)(void*));
    // Replaces the pointer only.
    void resetPointer(void* pointer) { pvPointer = pointer; }
    void* fetchPointer() const { return pvPointer; }
    void** fetchPointerAddress() { return &pvPointer; }

private:
    void* pvPointer;
    mem_part* pmpPartition;
    void (*pfnRelease)(void*);
};
