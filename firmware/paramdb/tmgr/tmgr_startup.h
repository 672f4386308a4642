// Hookup, startup and end-of-script phases of the transaction manager, called by
// name from the start-up script after TmgrInit.
#pragma once

// Does nothing; returns its argument.
int TmgrHookup(int argument);
// Starts the mapper, spawns "tmgr" and, 5 ticks later, "tmgrDBSave".
void TmgrStartup();
// The script's last call; a second call is an assertion.
void tsComp();
// 1 once "tmgr" committed its power-up transaction: until then the committed
// values are the factory ones, whatever the current-value files hold.
long tmgrPowerupComplete();

// The board's orderly stop: asks "tmgr" to exit (final save, start marked complete)
// and waits until it has. -1 when there is no "tmgr", it halted, or it did not stop
// in time; the status word is then left as it is.
int tmgrPowerOff();
// Makes tmgrPowerOff a reboot hook of the board (once).
void tmgrAddPowerOffHook();
