// The kernel's board-support revision against the boot ROM's version.
#pragma once

// 0 when sysBspRev and the boot ROM's version text agree in their first 7
// characters; else logs both and returns the (non-zero) comparison result.
int bspKernelBootCmp();
// Board-support generation, by the first 7 characters of sysBspRev.
bool bspIs1030();
bool bspIs1040();
bool bspIs1070();
