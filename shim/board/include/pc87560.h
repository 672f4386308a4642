// Board support of the system I/O chip: routing of its interrupt sources (source 1 is
// the Super I/O UART of the acquisition co-processor link) to processor interrupt
// levels.
#pragma once
#include "vxWorks.h"

// Routes source to level and enables (enable != 0) or disables it. On board 0x55 a
// level is seen at vector 0x20 + level, on every other board at vector = level.
STATUS pc87560IntRoute(int source, int level, int enable);
// The vector a source raises, or -1 while it is not routed.
int pc87560SourceVector(int source);
