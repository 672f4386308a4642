// Bandwidth-limit imbalance and gain calibrations (channel calibration part 2).
#pragma once

class VertCalTask;
struct VertStage;

// Measures the imbalance of every setting of the bandwidth stage; returns the one
// of its default setting.
float bwBalanceCal(VertCalTask* task, VertStage* stage);
// The gain of every setting; the default setting's is exactly 1.0, unmeasured.
void bwGainCal(VertCalTask* task, VertStage* stage, float voltsPerDiv);
