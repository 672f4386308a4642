// The library's connections, one per host, and the count of its users.
#pragma once

#include "mfc/string.h"
#include "readout.h"

class CScopeServer;

// The host's connection, created (not yet connected) on first use; null only when it cannot be made.
CScopeServer* GetScopeServer(const CString& host);
// The host's connection, or null; never creates one.
CScopeServer* LookupScopeServer(const CString& host);
void ScopeServerInit();
// The last user's close deletes every connection, last first.
void ScopeServerClose();
