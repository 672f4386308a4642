// The vertical input and display transforms of a channel, written into the
// acquisition's local header of the channel.
#pragma once
#include <cstdint>

void vertUpdateInputTransform(int32_t channel);
void vertUpdateDisplayTransform(int32_t channel);
