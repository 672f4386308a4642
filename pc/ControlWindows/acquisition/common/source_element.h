// The element of a waveform-indexed parameter for a position in a source list:
// the list of a two-channel model shows channels 1-2, math 1-2 and references
// 1-2, so its positions 0 to 5 are the elements 0, 1, 4, 5, 8 and 9; a
// four-channel model's list is in element order. A position the list could not
// place (-1) is passed on unchanged.
#pragma once

inline long SourceListElement(long position, bool twoChannel)
{
    if (!twoChannel) return position;
    if (position / 4 >= 1) return position + 4;
    if (position / 2 >= 1) return position + 2;
    return position;
}
