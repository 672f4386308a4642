// An outside application sharing the instrument's screen: it runs full screen over
// the instrument window, beside a shortened one (half screen) or with the
// instrument window minimised, and may take over the multipurpose knobs. Both
// sides agree through the extAppMgr_ parameters; the manager follows what the
// application writes and publishes the room it leaves. One manager exists from
// start-up to exit.
#pragma once

#include <array>

#include "listeners.h"

class CParamBase;

// An outside application reported itself running (read by the add-ons' items).
bool ExternalAppRunning();

class ExternalAppManager : public CParamUpdateTarget {
public:
    ExternalAppManager();
    virtual ~ExternalAppManager();
    ExternalAppManager(const ExternalAppManager&) = delete;
    ExternalAppManager& operator=(const ExternalAppManager&) = delete;

    // The program's manager while one exists, else null.
    static ExternalAppManager* Current();

    // A multipurpose knob's steps (knob 0 or 1) reach the application while it runs.
    void KnobStep(int knob, long steps);
    void SetKnobMode(long mode, int knob);
    // The graticule's share of the screen (full or half screen) for the application.
    void SetGraticuleShare(long value);
    void Minimize();
    void RestoreFromMinimized();
    void SetFullScreen();
    void SetHalfScreen();
    bool IsMinimized();
    bool IsRunning() const { return m_running != 0; }
    // 0 full screen, 1 half screen, 2 minimised (full screen for any other value).
    int ScreenIndex();
    // A control window is about to open: the instrument takes the whole screen back.
    void LeaveHalfScreen();

    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;
    // extAppMgr_extensionAppState read again; notify: the screen share follows it.
    void OnAppState(bool notify);
    // Runs the add-on whose menu text extAppMgr_activate holds; 0 when it holds none.
    int ActivateByName();

    int previousScreen;
    int currentScreen;

private:
    enum Binding {
        kWidth,
        kHeight,
        kWindowState,
        kFullScreen,
        kKnobInteger,
        kKnobMode,
        kActivate,
        kKnobActive,
        kGraticule,
        kAppState,
        kBindingCount
    };
    CParamBase* bound(Binding b) const { return m_params[b]; }
    long readScreen();
    void writeScreen(long value);
    void onScreenChanged(long value);

    std::array<CParamBase*, kBindingCount> m_params{};
    int m_running = 0;
};
