// The windows of outside applications the main program starts; created at
// start-up, deleted at shutdown. This form keeps only the instrument window's
// share of the screen, which the view's drawing reads, and the graticule's share,
// which the view writes.
#pragma once

class CParamBase;

class ExternalAppManager {
public:
    ExternalAppManager();
    virtual ~ExternalAppManager();
    ExternalAppManager(const ExternalAppManager&) = delete;
    ExternalAppManager& operator=(const ExternalAppManager&) = delete;

    // The program's manager while one exists, else null.
    static ExternalAppManager* Current();
    // The instrument window's share reads minimised.
    bool IsMinimized();
    // The instrument window has the whole screen again.
    void SetFullScreen();
    // The instrument window gives the screen to the outside application.
    void SetMinimized();
    // The graticule's share of the screen (full or half screen) for the outside application.
    void SetGraticuleShare(long value);

private:
    CParamBase* m_windowShare = nullptr;
    CParamBase* m_graticuleShare = nullptr;
};
