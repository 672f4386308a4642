// The display driver's semaphores (kernel POSIX counting semaphores), made by
// dsyInitISRs. semWfm is the display hardware lock: free (1) while no engine runs;
// an engine start keeps it and the completion interrupt gives it back.
#pragma once
#include "posixLib.h"

extern vx_sem_t semWfm;
extern vx_sem_t semCRC;
extern vx_sem_t semBlit;
extern vx_sem_t semSubBlit;
extern vx_sem_t semGlyphMgr;
extern vx_sem_t semPalUpdt;

// The semaphore's current count (never negative here: waiters are not counted).
int sem_count(vx_sem_t semaphore);
