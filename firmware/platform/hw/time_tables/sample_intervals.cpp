#include "platform/hw/sample_intervals.h"

const float validSampleIntervals[NUM_SAMPLE_INTERVALS] = {
    // ns
    0.4e-9f, 0.8e-9f, 1.6e-9f, 2e-9f, 3.2e-9f, 4e-9f, 6.4e-9f, 8e-9f, 10e-9f, 12.8e-9f, 16e-9f,
    20e-9f, 32e-9f, 40e-9f, 64e-9f, 80e-9f, 100e-9f, 128e-9f, 160e-9f, 200e-9f, 256e-9f, 320e-9f,
    400e-9f, 500e-9f, 512e-9f, 800e-9f,
    // us
    1e-6f, 1.28e-6f, 1.6e-6f, 2e-6f, 2.048e-6f, 2.5e-6f, 2.56e-6f, 4e-6f, 5e-6f, 5.12e-6f, 8e-6f,
    10e-6f, 10.24e-6f, 12.5e-6f, 16e-6f, 20e-6f, 25e-6f, 25.6e-6f, 40e-6f, 50e-6f, 51.2e-6f, 80e-6f,
    100e-6f, 160e-6f, 200e-6f, 400e-6f, 800e-6f,
    // ms
    1e-3f, 1.6e-3f, 2e-3f, 4e-3f, 8e-3f, 10e-3f, 16e-3f, 20e-3f, 40e-3f, 80e-3f, 100e-3f, 200e-3f,
    400e-3f, 800e-3f,
};
