/*
 * Keeps for each of four channels the probe description in force and a pointer to its selected
 * calibration record. Channels without a probe share one static default. The pointer leads into
 * the description's array, so both change together, and each change marks the channel's gain and
 * offset for refresh.
 */
#include "vertical/probe_desc.h"

#include "vertical/vert_signal_path.h"

const ProbeConfigBehavior DefaultProbeInfo = {1, 0, 1, 0, 1.7f, 0, 0, 1, -1, 100, -100, 1e9f};

namespace {

// The static default description of every channel without a probe of its own.
ProbeConfigBehavior defaultProbeRecord = DefaultProbeInfo;
ProbeDesc defaultProbeDesc = {&defaultProbeRecord, 0, 1, 0, 0};

constexpr uint32_t kProbeRefresh = REFRESH_GAIN | REFRESH_OFFSET_SCALING | REFRESH_APPLY_OFFSET;

}  // namespace

ProbeDesc* probeDescriptions[4] = {&defaultProbeDesc, &defaultProbeDesc, &defaultProbeDesc, &defaultProbeDesc};
ProbeConfigBehavior* selectedProbeBehavior[4] = {&defaultProbeRecord, &defaultProbeRecord, &defaultProbeRecord,
                                                 &defaultProbeRecord};

bool isDefaultProbeDescription(const ProbeDesc* description) { return description == &defaultProbeDesc; }

void installProbeDescription(ProbeDesc* description, int channel)
{
    channel %= 4;
    ProbeDesc* old = probeDescriptions[channel];
    // The shared default is static and must not be deleted. Other descriptions belong to this
    // table and must come from new, with behaviors from new[]. The one passed in must not be the
    // one already installed.
    if (!isDefaultProbeDescription(old)) {
        delete[] old->behaviors;
        delete old;
    }
    if (!description)
        description = &defaultProbeDesc;
    probeDescriptions[channel] = description;
    selectedProbeBehavior[channel] = &description->behaviors[description->currentBank];
    pathOfChannel(channel)->state->dirty |= kProbeRefresh;
}

void selectProbeCalValueBank(int channel, int bank)
{
    ProbeDesc* description = probeDescriptions[channel];
    if (!(description->flags & PROBE_BANKS_IN_USE))
        return;
    VertPathState* state = pathOfChannel(channel)->state;
    // Selecting the current bank again does nothing unless PATH_FORCE is set.
    if (description->currentBank == bank && !(state->flags & PATH_FORCE))
        return;
    description->currentBank = static_cast<uint8_t>(bank);
    selectedProbeBehavior[channel] = &description->behaviors[bank];
    state->dirty |= kProbeRefresh;
}
