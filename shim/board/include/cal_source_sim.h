// The calibration voltage reference (CVR) of the simulated board and the probe
// compensation output it can feed.
//
// The CVR is a signed DC source: the co-processor's analog control voltage 0
// (12 bits, fraction (code - 2048) / 2048, mid-scale before one is sent) times
// the full scale of the range the CVR attenuator selects (co-processor command 2:
// the byte sent is the complement of ProbeComp in bit 6 and the range's code in
// bits 0-5: 0x31 GND, 0x22 1X, 0x34 10X, 0x38 100X), 10.24, 1.024 and 0.1024 V for
// 1X, 10X and 100X, 0 for GND, times (1 + the accuracy error). Before the first
// command the attenuator is at GND and the output at 1 kHz.
//
// A channel in CAL coupling sees the CVR at its input (front_end_sim.h). The
// probe compensation output carries the CVR when ProbeComp selects it, else a
// 1 kHz square wave from 0 to PROBE_COMP_SIM_SQUARE_VOLTS.
#pragma once

#define PROBE_COMP_SIM_SQUARE_VOLTS 1.0

// The volts the CVR delivers now.
double cvrSimVolts();
// Range selected: 0 GND, 1 1X, 2 10X, 3 100X (the register's codes).
int cvrSimRangeCode();
// Back door: relative error of the CVR (0.001: 0.1 % high). Shell-published.
void cvrSimSetAccuracyError(double relative);
// 1 while the probe compensation output carries the CVR, 0 at 1 kHz.
int probeCompSimCarriesCvr();
// The probe compensation output at time t seconds.
double probeCompSimVolts(double t);
