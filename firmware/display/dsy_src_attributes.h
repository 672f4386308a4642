// The vertical and horizontal attributes of a data source (channel, math or
// reference waveform), picked from the caller's bound arrays by the source's kind
// and number. A source that is not one of the twelve waveforms is a fatal
// assertion.
#pragma once
#include <cstdint>

// Scale, position and offset of the source: channels from the float arrays
// (widened), maths and references from the double arrays, each at the source's
// number (0-3). perWfmValue and perWfmWord (overall index 0-11) are read only when
// their output is given.
void setVertSrcDependentAttributes(double* scale, double* position, double* offset, double* wfmValue,
                                   int32_t* wfmWord, const float* chScale, const double* mathScale,
                                   const double* refScale, const float* chPosition, const double* mathPosition,
                                   const double* refPosition, const float* chOffset, const double* mathOffset,
                                   const double* refOffset, const double* perWfmValue, const int32_t* perWfmWord,
                                   uint32_t source);

// Trigger position (percent of the record), time offset and span of the source:
// a channel takes the acquisition's; a math the acquisition's position and offset,
// span = its record length x its sample interval; a reference its stored position
// + positionShift - 50, its stored offset and span. wfmWord1 and wfmWord2 come
// from the per-waveform arrays (overall index) when given.
void setHorizSrcDependentAttributes(double* position, double* offset, double* span, int32_t* wfmWord1,
                                    int32_t* wfmWord2, double acqPosition, const double* refPositions,
                                    double acqOffset, double positionShift, const double* refOffsets,
                                    double acqSpan, const int32_t* mathRecordLengths,
                                    const int32_t* refRecordLengths, const double* mathSampleIntervals,
                                    const double* refSampleIntervals, const int32_t* perWfmWords1,
                                    const int32_t* perWfmWords2, uint32_t source);
