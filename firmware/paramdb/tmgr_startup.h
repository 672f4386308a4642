// Hookup, startup and end-of-script phases of the transaction manager, called by
// name from the start-up script after TmgrInit.
#pragma once

// Does nothing; returns its argument.
int TmgrHookup(int argument);
// Starts the mapper, spawns "tmgr" and, 5 ticks later, "tmgrDBSave".
void TmgrStartup();
// The script's last call; a second call is an assertion.
void tsComp();
