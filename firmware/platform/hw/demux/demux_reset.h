// Reset of the digitizer demultiplexers: a pulse on word 31 of the broadcast window
// reaches all four digitizers at once.
#pragma once

void pulseDemuxReset();   // DEMUX initialize
