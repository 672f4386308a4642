// The server's busy state around change deliveries: while it is entered, the
// server's message filter answers incoming calls with retry-later, so a client
// cannot re-enter the server from inside its change event. The server program
// installs the filter's routines; without them entering and leaving do nothing.
#pragma once

namespace osv {

void SetServerBusyHandlers(void (*enter)(), void (*leave)());
void EnterServerBusy();
void LeaveServerBusy();

// Entered for the life of the scope.
class ServerBusyScope {
public:
    ServerBusyScope() { EnterServerBusy(); }
    ~ServerBusyScope() { LeaveServerBusy(); }
    ServerBusyScope(const ServerBusyScope&) = delete;
    ServerBusyScope& operator=(const ServerBusyScope&) = delete;
};

}  // namespace osv
