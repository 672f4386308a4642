// Whether optical reference-receiver filtering of a standard can run now.
#pragma once

// Needs filtering allowed on the selected standard and the loopback accessory on
// channel 1.
bool isORR_OKnow();
// Filtering on standards: no standard of this instrument allows it.
bool isFilterAllowedOnStd();
