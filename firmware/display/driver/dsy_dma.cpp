#include "display/driver/dsy_dma.h"

#include "display/driver/dsy_hw.h"

uint16_t dsyDMABuffer[DSY_DMA_BUFFER_WORDS];

void dsyDMATeardown()
{
    dsyRegWrite(DSY_PTADMAEnable, 0);
    dsyRegWrite(DSY_DMASel, 0);
}
