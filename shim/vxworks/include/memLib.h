// The system memory partition and the partition show routine.
#pragma once
#include "memPartLib.h"

// The kernel's own partition over the system memory, made on first use. On the
// board it is the processor memory the kernel image leaves; here it is a
// lazily backed region whose pages cost nothing until touched (see vmLib.h).
PART_ID memSysPartIdGet();
#define memSysPartId (memSysPartIdGet())

// Prints the partition's free and allocated totals (the same for every type).
// OK, or ERROR for a null partition.
STATUS memPartShow(PART_ID part, int type);

// Host control (rtboard and tests), before the first use of memSysPartId: the
// bytes of system memory (default 112 MiB: 128 MiB of processor memory less the
// kernel and its image). ERROR once the partition exists.
STATUS memSysPartSizeSet(unsigned bytes);
