// Code blocks at run time: each block of a program turned into a
// null-terminated list of fresh clones of its generators' prototype bodies; the
// blocks of one program form a list in block order.
#pragma once
#include <cstdint>

class MathMeasTokenCodeBody;

enum ExecutionMode : int32_t {
    EMPTY_BLOCK = 0,
    THREADED_BLOCK = 1,
    NONTHREADED_BLOCK = 2,
};

class MathMeasCodeBlockSet {
public:
    MathMeasCodeBlockSet(int32_t blockSize, ExecutionMode mode, MathMeasCodeBlockSet* next);
    // The code must have been thrown away.
    virtual ~MathMeasCodeBlockSet() noexcept(false);
    MathMeasCodeBlockSet(const MathMeasCodeBlockSet&) = delete;
    MathMeasCodeBlockSet& operator=(const MathMeasCodeBlockSet&) = delete;

    void generateCode(const uint16_t* ids, uint16_t usDepth, uint16_t mode, uint32_t mask);
    void throwawayCode();
    // Walking past the end of the list gives null or 0 and sets nothing.
    MathMeasTokenCodeBody** fetchCodeBlockAddress(unsigned int n);
    ExecutionMode fetchExecutionMode(unsigned int n);
    void setExecutionMode(ExecutionMode mode, unsigned int n);
    void setRequirementsMask(unsigned int n, uint32_t mask);

    MathMeasTokenCodeBody** pptcbBlock;
    int32_t blockSize;
    ExecutionMode executionMode;
    MathMeasCodeBlockSet* pcbsNext;
    uint32_t ulRequirementsMask;

private:
    MathMeasCodeBlockSet* nth(unsigned int n);
};

ExecutionMode MathMeas_FetchExecutionMode(MathMeasCodeBlockSet* set, unsigned int n);

class MathMeasCodeBlockMgr {
public:
    // count blocks of sizes[i], mode 0, no code, linked in index order; null for 0.
    static MathMeasCodeBlockSet* generateASetOfCodeBlocks(uint16_t** ids, const uint16_t* sizes, uint16_t count);
    static void deleteASetOfCodeBlocks(MathMeasCodeBlockSet* first);
};
