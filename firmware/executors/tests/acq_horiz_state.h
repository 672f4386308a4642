// The acquisition state record as the horizontal map delivers it: channel states
// with their count, no interleave, no equivalent time, a real sample-interval index
// with its interval, a record length and a queue burden. Fixtures start from this
// and change only what their case is about.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "acquisition/horiz_records.h"
#include "acquisition/acq_engine.h"
#include "constraints/horizontal/horz_cons_utility.h"

namespace acqtest {

constexpr uint32_t kDigSampleMode = 0x000AC004;

// Writes the channel states (ON/OFF, first channel first) and their count.
inline void setChannelStates(HorizAcqState& s, std::initializer_list<uint32_t> states)
{
    int ch = 0;
    for (uint32_t st : states)
        s.chanState[ch++] = st;
    s.numChannels = 0;
    for (uint32_t st : s.chanState)
        s.numChannels = static_cast<int16_t>(s.numChannels + (st == ACQ_CHANNEL_ON ? 1 : 0));
}

inline HorizAcqState consistentAcqState(std::initializer_list<uint32_t> states, int16_t siIndex = 0,
                                        int32_t recordLength = 1000, uint32_t acqMode = kDigSampleMode)
{
    HorizAcqState s{};
    s.acqMode = acqMode;
    for (uint32_t& st : s.chanState)
        st = ACQ_CHANNEL_OFF;
    setChannelStates(s, states);
    s.ilvRatio = 1;
    s.etRatio = 1;
    s.siIndex = siIndex;
    s.tdivRow = 0;
    s.sampleInterval = horzSIval(siIndex);
    s.recordLength = recordLength;
    s.rlRestricted = 1;
    s.maxFrameCount = 1;
    s.queueBurden = recordLength;
    s.interpRatio = 1.0f;
    s.maxInterleave = 1;
    return s;
}

// The user units of a record shown at `timePerDiv` over ten divisions.
inline HorizUserUnits consistentUserUnits(const HorizAcqState& s, double timePerDiv = 1e-6)
{
    HorizUserUnits u{};
    u.timePerDiv = timePerDiv;
    u.sampleInterval = s.sampleInterval;
    u.screenOffset = -5.0 * timePerDiv;
    u.firstSampleTime = u.screenOffset;
    u.timeUnits[0] = 's';
    u.samplesPerDisplayPoint = 1;
    u.viewSize = s.recordLength;
    return u;
}

}  // namespace acqtest
