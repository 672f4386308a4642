// The intensity-accumulation map and weight tables at their defaults (least form
// until the intensity map's custom and record-length tables exist).
#pragma once

// The default map: 15 break points of parameter 310.
void dsySornelSetMapTbl();
// The default weights: 256 entries of slope 31.
void dsySornelSetWeightTbl();
