// Calibration features of the simulated board: a back door that makes forced
// triggers fail for a number of armed frames, so that a calibration's retry after a
// time-out can be seen.
#include "demux_cal_sim.h"

#include <atomic>

#include "demux_board.h"
#include "shellSym.h"

namespace {

// The last arming whose forces are refused (-1: none).
std::atomic<int> refuseThrough{-1};

}  // namespace

void demuxCalSimRefuseForces(int armings)
{
    refuseThrough = armings > 0 ? acqboard::acqSideFramesArmed() + armings : -1;
}

namespace acqboard {

bool calForceRefused()
{
    const int last = refuseThrough.load();
    return last >= 0 && acqSideFramesArmed() <= last;
}

}  // namespace acqboard

SHELL_FUNC(demuxCalSimRefuseForces);
