// Trigger position and start sample: turns the values latched at the trigger (write
// address, BTL bits, interpolator count, decimation counters) into the trigger point
// as an acquisition-memory byte address with a sub-sample fraction, and into the
// start address of the record, the pre-trigger time before it, wrapped into the
// frame's part of the circular acquisition memory. Runs in the movers' tasks.
#pragma once
#include <cstdint>

#include "acquisition/acq_trig_pos.h"

extern int32_t btlHack;   // BTL counts at or above it take the doubled base time (20)
extern double ptTime;     // trigger-point time of the last computation, seconds

// Fills the record from the latched registers of the trigger demultiplexer and the
// trigger logic; frame is not used.
void trigHwRead(int32_t frame, AcqTrigPosRecord* record);
// The record as the acquisition engine keeps it; without an engine, trigHwRead.
void acqEngTrigHwRead(int32_t frame, AcqTrigPosRecord* record);

// Components of a record (byte addresses, seconds, samples).
int32_t startGet(const AcqTrigPosRecord* record);
int32_t stopGet(const AcqTrigPosRecord* record);
int32_t lastPointGet(const AcqTrigPosRecord* record);
int32_t offsetGet(const AcqTrigPosRecord* record);
double dfracGet(const AcqTrigPosRecord* record);
double intvcntGet(const AcqTrigPosRecord* record);
double btlTimeGet(const AcqTrigPosRecord* record);
double tiTimeGet(const AcqTrigPosRecord* record);

// The trigger point's address; *fraction gets its sub-sample part (0 <= f < 1).
int32_t relativeTrigPos(const AcqTrigPosRecord* record, double* fraction, double skew);
// Reads the record (source 1: acqEngTrigHwRead, else trigHwRead) and returns the
// start address of the record to read; skew in seconds.
int32_t relativeStartSampleFind(AcqTrigPosRecord* record, int32_t frame, double* fraction, int32_t source,
                                double skew);
// The same, the result targetTime after the trigger point (a shell entry).
int32_t findRelativeStartOfTargetArea(AcqTrigPosRecord* record, int32_t frame, double* fraction,
                                      int32_t source, double skew, double targetTime);
// Moves an address beyond factor x frame stop down by one frame length; returns 0.
int32_t checkStartAddr(int32_t factor, const AcqTrigPosRecord* record, int32_t* address);

// The start address of an already read record; target null places the start the
// pre-trigger time before the trigger point, else *target seconds after it.
int32_t startOfRecord(const AcqTrigPosRecord* record, double* fraction, double skew, const double* target);

// Writes the interpolators' slow-ramp DACs from the calibration constants of the
// acquisition type's set and selects that set's scaling.
void setTIcontrols(uint32_t acqType, unsigned interpolator);
