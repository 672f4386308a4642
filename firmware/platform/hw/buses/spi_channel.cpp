/*
 * Bit-bangs an SPI master. Starting a transaction takes the mutex, then records and selects the
 * channel; ending it deselects, sets the clock low, forgets the channel and releases the mutex.
 * The clock and byte exchange steps assert that the mutex is held, because they work on the
 * recorded channel.
 */
#include "platform/hw/spi_channel.h"

#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"

const SpiChannelSpec AcqProcSlave = {"acquisition processor", &GTLRegisters[GTL_AVRWriteClk],
                                     &GTLRegisters[GTL_AVRSpiMode], 1, 1};

namespace {
const SpiChannelSpec* openChannel = nullptr;   // written by the mutex holder only
}

CritSection* spiMutex()
{
    static CritSection mutex;
    return &mutex;
}

void spiOpen() { spiMutex()->enter(); }

void spiClose() { spiMutex()->leave(); }

const SpiChannelSpec* spiGetChannelspec(int channel)
{
    return channel == 0 ? &AcqProcSlave : nullptr;
}

void spiStartTransactionWith(int channel)
{
    const SpiChannelSpec* ourChannel = spiGetChannelspec(channel);
    // Checked before the mutex is taken, so a wrong channel leaves neither the mutex held nor a
    // line changed.
    SYS_ASSERT(ourChannel);
    spiOpen();
    openChannel = ourChannel;
    raxWrite(ourChannel->select, 0, 0, ourChannel->selectLevel, nullptr);
}

void spiEndTransaction()
{
    SYS_ASSERT(spiMutex()->entered());
    raxWrite(openChannel->select, 0, 0, openChannel->selectLevel ^ 1, nullptr);
    // Needs openChannel, so it comes before the pointer is cleared.
    spiPutClock(0);
    openChannel = nullptr;
    spiClose();
}

void spiPutClock(int level)
{
    SYS_ASSERT(spiMutex()->entered());
    // With inversion 1, level 1 is written as 0.
    raxWrite(openChannel->clock, 0, 0, level ^ openChannel->clockInversion, nullptr);
}

int spiGetMISO() { return raxRead(gtlRegister(GTL_AVRReadData), 0, 0); }

// The register takes the inverse of the bit.
void spiPutMOSI(int bit) { raxWrite(gtlRegister(GTL_AVRWriteData), 0, 0, bit ? 0 : 1, nullptr); }

uint8_t spiShiftExchange(uint8_t byte)
{
    SYS_ASSERT(spiMutex()->entered());
    unsigned received = 0;
    for (int k = 7; k >= 0; --k) {
        received = (received << 1) | (spiGetMISO() & 1);
        spiPutMOSI((byte >> k) & 1);
        wasteMicroseconds(2);
        spiPutClock(1);
        wasteMicroseconds(2);
        spiPutClock(0);
        wasteMicroseconds(1);
    }
    return static_cast<uint8_t>(received);
}

void putAVRReset(int on) { raxWrite(gtlRegister(GTL_AVRReset), 0, 0, on ? 1 : 0, nullptr); }
