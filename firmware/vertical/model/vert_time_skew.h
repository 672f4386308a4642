// A channel's time skew through its vertical signal path, in seconds.
#pragma once

double verticalTimeSkew(int channel);
