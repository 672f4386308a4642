#include "vertical/probe_desc.h"

const ProbeConfigBehavior DefaultProbeInfo = {1, 0, 1, 0, 1.7f, 0, 0, 1, -1, 100, -100, 1e9f};
ProbeDesc* probeDescriptions[4];
ProbeConfigBehavior* selectedProbeBehavior[4];

void installProbeDescription(ProbeDesc*, int) {}
void selectProbeCalValueBank(int, int) {}
bool isDefaultProbeDescription(const ProbeDesc*) { return true; }
