// Start-up of the store, called by name from the start-up script.
#pragma once

// Init phase, strictly in this order: the transaction manager; the database
// object on the start-up directory (definition and factory files) and "/nvram"
// (current values and set-up slots), started, with the current values recalled;
// the database views; the change list and notifier; the constraint manager; the
// error reporter and the event logger; the mapper with its up-data queues; and
// the table "Tmgr_Dll". Returns 0.
int TmgrInit(const char* startupDir);
