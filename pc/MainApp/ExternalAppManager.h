// The windows of outside applications the main program starts; created at
// start-up, deleted at shutdown.
#pragma once

class ExternalAppManager {
public:
    ExternalAppManager() = default;
    virtual ~ExternalAppManager() = default;
};
