/*
 * Destroying the owner frees its pointer by one of three routes, chosen from what was stored with
 * it; setPointer swaps all three fields and releases nothing.
 */
#include "mathmeas/compiler/mathmeas_pointers.h"

#include <cstdlib>

#include "mathmeas/runtime/mathmeas_assert.h"

#define POINTERS_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_pointers", expr)

MathMeas_Pointers::MathMeas_Pointers(void* pointer, mem_part* partition, void (*release)(void*))
    : pvPointer(pointer), pmpPartition(partition), pfnRelease(release)
{
}

MathMeas_Pointers::~MathMeas_Pointers() noexcept(false)
{
    // The release function wins when a partition is set too; with neither, a null pointer is
    // simply left alone.
    if (pfnRelease != nullptr) {
        POINTERS_ASSERT(pvPointer != NULL);
        pfnRelease(pvPointer);
    } else if (pmpPartition != nullptr) {
        POINTERS_ASSERT(pvPointer != NULL);
        memPartFree(pmpPartition, static_cast<char*>(pvPointer));
    } else if (pvPointer != nullptr) {
        std::free(pvPointer);
    }
}

void MathMeas_Pointers::setPointer(void* pointer, mem_part* partition, void (*release)(void*))
{
    pvPointer = pointer;
    pmpPartition = partition;
    pfnRelease = release;
}
