/*
 * Copies the two up-map slot lists out of a received record, cutting both counts first so that the
 * loops stay inside the arrays.
 */
#include "executors/math_up_mapper.h"

MathUpMapper mathUpMapper;

namespace {

int32_t bounded(uint16_t count) { return count > MATHMEAS_MEAS_SLOTS ? MATHMEAS_MEAS_SLOTS : count; }

}  // namespace

void MathUpMapper::takeRequests(const MathMeas_RTL_UpMapRequests& requests)
{
    fastN = bounded(requests.fastCount);
    slowN = bounded(requests.slowCount);
    for (int32_t i = 0; i < fastN; ++i)
        fast[i] = requests.fast[i];
    for (int32_t i = 0; i < slowN; ++i)
        slow[i] = requests.slow[i];
}
