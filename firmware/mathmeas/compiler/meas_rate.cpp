/*
 * Adjusts the run interval of measurements when the annotation, the statistics mode or a math
 * state changes. The statistics and math handlers leave the way back from 0.0 to
 * measInActiveMathMeasRate, which changes nothing while an active math still reads the
 * measurement.
 */
#include "mathmeas/compiler/meas_rate.h"

#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr uint32_t kOff = 0x00264004u;            // OFF
constexpr uint32_t kMeasHistogram = 0x004F0004u;  // MEAShistogram
constexpr int kMathStateFirst = 4, kMeasRowFirst = 12, kMeasurements = 8;

// A cell of the table; a block too short for the table reads as empty.
uint8_t cell(const dbmsBlock* table, int row, int column)
{
    const int offset = row * FIRST_Column_Size + column;
    if (table == nullptr || table->data == nullptr || table->length <= offset)
        return 0;
    return table->data[offset];
}

}  // namespace

void measAnnotationChangedMeasRate(int32_t newIndex, int32_t oldIndex, double* rates)
{
    // A 0.0 is kept on both sides of the move, since that measurement has to run on every
    // acquisition; annotation only trades one interval for another.
    if (oldIndex > 0 && oldIndex <= kMeasurements && rates[oldIndex] != 0.0)
        rates[oldIndex] = rates[0];
    if (newIndex > 0 && newIndex <= kMeasurements && rates[newIndex] != 0.0)
        rates[newIndex] = MEAS_ANNOTATED_RATE;
}

void measInActiveMathMeasRate(int32_t m, int32_t annotatedMeasurement, const dbmsBlock* table,
                              const int16_t* states, double* rates, double value)
{
    for (int c = 0; c < 4; ++c) {
        // Measurement 3 is row 14 of the table, and math column c has its state at index 4 + c.
        if (states[kMathStateFirst + c] == 1 && cell(table, m + kMeasRowFirst - 1, c) != 0)
            return;
    }
    rates[m] = m == annotatedMeasurement ? MEAS_ANNOTATED_RATE : value;
}

void measStatisticModeChangedMeasRate(uint32_t statisticsMode, const uint32_t* sources1,
                                      int32_t annotatedMeasurement, const dbmsBlock* table,
                                      const int16_t* states, double* rates)
{
    for (int m = 1; m <= kMeasurements; ++m) {
        if (statisticsMode == kOff) {
            if (rates[m] == 0.0)
                measInActiveMathMeasRate(m, annotatedMeasurement, table, states, rates, rates[0]);
        } else if (sources1[m] != kMeasHistogram) {
            // A measurement on the histogram is passed over and keeps its interval under
            // statistics.
            rates[m] = 0.0;
        }
    }
}

void measMathStateChangedMeasRate(int32_t mathColumn, int32_t newState, uint32_t statisticsMode,
                                  int32_t annotatedMeasurement, const dbmsBlock* table, const int16_t* states,
                                  double* rates)
{
    for (int m = 1; m <= kMeasurements; ++m) {
        if (cell(table, m + kMeasRowFirst - 1, mathColumn) == 0)
            continue;
        // When a math is switched off, states must already hold the new state, else the helper
        // finds this same math active and leaves the rate alone.
        if (newState == 1)
            rates[m] = 0.0;
        else if (statisticsMode == kOff)
            measInActiveMathMeasRate(m, annotatedMeasurement, table, states, rates, rates[0]);
        else
            rates[m] = 0.0;
    }
}
