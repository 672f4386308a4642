// Binary, counting and mutual-exclusion semaphores.
#pragma once
#include "vxWorks.h"

struct semaphore;
typedef struct semaphore* SEM_ID;

#define SEM_Q_FIFO        0x0
#define SEM_Q_PRIORITY    0x1
#define SEM_DELETE_SAFE   0x4
#define SEM_INVERSION_SAFE 0x8

typedef enum { SEM_EMPTY = 0, SEM_FULL = 1 } SEM_B_STATE;

SEM_ID semBCreate(int options, SEM_B_STATE initialState);
SEM_ID semCCreate(int options, int initialCount);
SEM_ID semMCreate(int options);          // recursive ownership: n takes need n gives
STATUS semTake(SEM_ID sem, int timeoutTicks);
STATUS semGive(SEM_ID sem);
STATUS semFlush(SEM_ID sem);             // binary/counting: release every waiter
STATUS semDelete(SEM_ID sem);            // waiters return ERROR
