// The acquisition block's horizontal and time-synchronisation receivers and their
// consumer functions, created in the block's hookup. Nothing is received here yet:
// the horizontal and time-synchronisation map layers do not exist.
#pragma once

void rtlHorizHookup();
void rtlTimeSyncHookup();
