// The demultiplexers' fast-raster rasters as the board offers them: started, killed,
// and whether a demultiplexer asks for the display-image transfer of the buffer it
// completed. On the simulated board a running raster always asks, unless
// zvhSimNoRequest is set (a raster that delivers nothing).
#pragma once
#include <cstdint>

extern int32_t zvhSimNoRequest;

void zvhHwStartRasters();
void zvhHwKillRasters();
bool zvhHwRastersRunning();
bool zvhHwServiceRequested();
