// The COM run time: apartments, class objects of in-process servers found through
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, ProgIDs, OleRun and task memory.
// Each thread that calls CoInitialize(Ex) or OleInitialize is a single-threaded
// apartment on its own message queue.
#pragma once

#include "com/unknown.h"

enum COINIT { COINIT_APARTMENTTHREADED = 0x2, COINIT_MULTITHREADED = 0x0, COINIT_DISABLE_OLE1DDE = 0x4 };
enum CLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC = 0x3,
    CLSCTX_SERVER = 0x15,
    CLSCTX_ALL = 0x17,
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};
WIN32_DECLARE_IID(IClassFactory, IID_IClassFactory)

struct IRunnableObject : IUnknown {
    virtual HRESULT GetRunningClass(LPCLSID lpClsid) = 0;
    virtual HRESULT Run(void* pbc) = 0;
    virtual BOOL IsRunning() = 0;
    virtual HRESULT LockRunning(BOOL fLock, BOOL fLastUnlockCloses) = 0;
    virtual HRESULT SetContainedObject(BOOL fContained) = 0;
};
WIN32_DECLARE_IID(IRunnableObject, IID_IRunnableObject)

// S_OK the first time on a thread, S_FALSE again; RPC_E_CHANGED_MODE for a
// multithreaded apartment asked of a thread that is already single-threaded.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();

// In-process servers only here (CLSCTX_INPROC_SERVER); the library stays loaded
// until CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
void CoFreeUnusedLibraries();

// HKCR\<ProgID>\CLSID, the ProgID in any letter case, following CurVer.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// HKCR\CLSID\{clsid}\ProgID; the text is task memory (CoTaskMemFree).
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Puts an object into its running state (IRunnableObject::Run when it has one).
HRESULT OleRun(LPUNKNOWN pUnknown);

// The signatures a server library exports.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using LPFNCANUNLOADNOW = HRESULT (*)();

#define SELFREG_E_TYPELIB (static_cast<HRESULT>(0x80040200))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201))
