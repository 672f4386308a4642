// Start-up of the store, called by name from the start-up script.
#pragma once

// Init phase: creates the database object on the start-up directory (definition
// and factory files) and "/nvram" (current values and set-up slots), starts it,
// recalls the current values and creates the database views. Returns 0.
int TmgrInit(const char* startupDir);
