// Byte ring buffers (one reader, one writer, no locking).
#pragma once
#include "vxWorks.h"

struct ring;
typedef struct ring* RING_ID;

RING_ID rngCreate(int nbytes);
void rngDelete(RING_ID ring);
void rngFlush(RING_ID ring);
int rngBufGet(RING_ID ring, char* buffer, int maxbytes);
int rngBufPut(RING_ID ring, const char* buffer, int nbytes);
BOOL rngIsEmpty(RING_ID ring);
BOOL rngIsFull(RING_ID ring);
int rngFreeBytes(RING_ID ring);
int rngNBytes(RING_ID ring);
