// Shell tests of the waveform memory and their wrappers of the allocation calls.
#pragma once
#include "vxWorks.h"

// n rounds of five blocks (three allocated, two duplicated) of 500 bytes (test1)
// or 10000 bytes (test2), each checked against its physical address, then freed.
void test1(int n);
void test2(int n);
// Spawns test1 and test2 alternately, four of each, with n.
void wfmMemTest(int n);
// Allocates and frees half, a twentieth and two thirds of the largest free block.
void wfmMemSimpleMemFrag();
void wfmMemTestPhysFrag(int n);

void* wfmMemTestAlloc(UINT32 size);
void* wfmMemTestDup(UINT32 size, const void* source);
void* wfmMemTestPhysAddrGet(void* address);
