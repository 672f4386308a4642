#include "display/driver/dsy_zvh_raster.h"

#include "display/driver/dsy_hw.h"

void dsyZVHStartNextRaster() { dsyRegWrite(DSY_PRELLUXXfrAtVTI, 1); }
