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

// An in-process server (HKCR\CLSID\{clsid}\InprocServer32) stays loaded until
// CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK. A local server
// (CLSCTX_LOCAL_SERVER, or CLSCTX_ALL without an in-process one) is the program of
// LocalServer32, started with "-Embedding" unless one of its processes has the class
// registered; its objects stay in its process and are reached through proxies.
// The wait for the registration is MVL_COM_ACTIVATION_TIMEOUT seconds (30).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
void CoFreeUnusedLibraries();

// The stream of a handover between threads of the process; its reads and writes
// are not used here.
struct IStream : IUnknown {};
using LPSTREAM = IStream*;
inline constexpr IID IID_IStream = {0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
WIN32_DECLARE_IID(IStream, IID_IStream)
// Answered by objects that any thread of the process may call ("Both" objects).
inline constexpr IID IID_IAgileObject = {0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

// Hands pUnk's riid to another thread of the process: an agile object as itself,
// an apartment's object as a proxy whose calls run in this apartment (which must
// pump its messages), E_NOINTERFACE for an interface without proxies (not dual,
// no registered type library). The stream goes with one call of
// CoGetInterfaceAndReleaseStream, on the receiving thread.
HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, LPUNKNOWN pUnk, LPSTREAM* ppStm);
HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM pStm, REFIID iid, LPVOID* ppv);

// HKCR\<ProgID>\CLSID, the ProgID in any letter case, following CurVer.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// HKCR\CLSID\{clsid}\ProgID; the text is task memory (CoTaskMemFree).
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// The OLEMISC flags of a class's registration for an aspect: the decimal text of
// HKCR\CLSID\{clsid}\MiscStatus\<aspect>, else of MiscStatus itself, else 0;
// REGDB_E_CLASSNOTREG (status 0) for a class that is not registered.
HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus);
// Puts an object into its running state (IRunnableObject::Run when it has one).
HRESULT OleRun(LPUNKNOWN pUnknown);

// The signatures a server library exports.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using LPFNCANUNLOADNOW = HRESULT (*)();

#define SELFREG_E_TYPELIB (static_cast<HRESULT>(0x80040200))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201))

enum REGCLS { REGCLS_SINGLEUSE = 0, REGCLS_MULTIPLEUSE = 1, REGCLS_MULTI_SEPARATE = 2, REGCLS_SUSPENDED = 4 };

// Makes a class object reachable from other processes (CLSCTX_LOCAL_SERVER); its
// calls arrive through the calling thread's message loop.
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

struct COSERVERINFO {
    DWORD dwReserved1;
    LPWSTR pwszName;
    void* pAuthInfo;
    DWORD dwReserved2;
};
struct MULTI_QI {
    const IID* pIID;
    IUnknown* pItf;
    HRESULT hr;
};
// CLSCTX_REMOTE_SERVER with a host name reaches the activation listener of that
// host (MVL_COM_TCP on its side) at the port of this side's MVL_COM_TCP; without that
// setting it fails with RPC_S_SERVER_UNAVAILABLE and connects nowhere.
HRESULT CoCreateInstanceEx(REFCLSID rclsid, IUnknown* punkOuter, DWORD dwClsCtx, COSERVERINFO* pServerInfo,
                           DWORD dwCount, MULTI_QI* pResults);

// Calls between apartments: the answers of a thread's message filter.
enum SERVERCALL { SERVERCALL_ISHANDLED = 0, SERVERCALL_REJECTED = 1, SERVERCALL_RETRYLATER = 2 };
enum PENDINGMSG { PENDINGMSG_CANCELCALL = 0, PENDINGMSG_WAITNOPROCESS = 1, PENDINGMSG_WAITDEFPROCESS = 2 };
enum CALLTYPE {
    CALLTYPE_TOPLEVEL = 1,
    CALLTYPE_NESTED = 2,
    CALLTYPE_ASYNC = 3,
    CALLTYPE_TOPLEVEL_CALLPENDING = 4,
    CALLTYPE_ASYNC_CALLPENDING = 5,
};
struct INTERFACEINFO {
    IUnknown* pUnk;
    IID iid;
    WORD wMethod;
};
using LPINTERFACEINFO = INTERFACEINFO*;
using HTASK = DWORD;

struct IMessageFilter : IUnknown {
    virtual DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                                     LPINTERFACEINFO lpInterfaceInfo) = 0;
    virtual DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType) = 0;
    virtual DWORD MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType) = 0;
};
using LPMESSAGEFILTER = IMessageFilter*;
WIN32_DECLARE_IID(IMessageFilter, IID_IMessageFilter)

// The calling thread's filter (null removes it); the previous one goes to
// *lplpMessageFilter (counted) when that is given.
HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter, LPMESSAGEFILTER* lplpMessageFilter);
