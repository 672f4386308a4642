// The hand-written actions of the histogram group: the box corners (one command
// writes four settings in one transaction) and the transfer of the histogram's
// data, which borrows the waveform data source of the save/recall side.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// X1, Y1, X2, Y2 into the box corners; the first three only join the batch, the
// fourth decides whether it is sent.
void histogramSetBox(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void histogramGetBox(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
// The same on the corners as percentages of the screen.
void histogramSetBoxPcnt(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status);
void histogramGetBoxPcnt(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                         GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
// :HIStogram:DATa?: 2244 while the histogram waveform does not exist; otherwise
// the source becomes the histogram in a transaction of its own and the curve
// query's transaction ships the data (and puts the source back).
void histDataQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status);
