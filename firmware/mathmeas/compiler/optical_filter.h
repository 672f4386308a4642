// Whether optical reference-receiver filtering of a standard can run now.
#pragma once

// Needs filtering on standards to be allowed, which this instrument never allows
// (so the loopback adaptor is never asked): always false.
bool isORR_OKnow();
