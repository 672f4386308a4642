// Connection points (events from an object to its sinks) and class information.
#pragma once

#include "com/typeinfo.h"

// Lets a client find an object's connection point for one event interface, hand it a sink and
// later take that sink away. The client asks the container for the point by IID and calls Advise
// on it, keeping the cookie for Unadvise on that same point. The enumerators walk a container's
// points and a point's sinks.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

// Declared ahead because the point and its container name each other in their methods.
struct IConnectionPointContainer;

struct IEnumConnections : IUnknown {
    // By the COM enumerator convention, S_FALSE means fewer than cConnections entries were
    // fetched; the caller releases each pUnk it receives.
    virtual HRESULT Next(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;
};
WIN32_DECLARE_IID(IEnumConnections, IID_IEnumConnections)

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;
};
WIN32_DECLARE_IID(IConnectionPoint, IID_IConnectionPoint)

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;
};
WIN32_DECLARE_IID(IEnumConnectionPoints, IID_IEnumConnectionPoints)

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};
WIN32_DECLARE_IID(IConnectionPointContainer, IID_IConnectionPointContainer)

struct IProvideClassInfo : IUnknown {
// The window-class call's macro of the same name is kept off this member.
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;
#pragma pop_macro("GetClassInfo")
};
WIN32_DECLARE_IID(IProvideClassInfo, IID_IProvideClassInfo)

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1
struct IProvideClassInfo2 : IProvideClassInfo {
    // With GUIDKIND_DEFAULT_SOURCE_DISP_IID the answer is the IID of the default event interface,
    // ready for FindConnectionPoint.
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};
WIN32_DECLARE_IID(IProvideClassInfo2, IID_IProvideClassInfo2)

#define CONNECT_E_FIRST CONNECT_E_NOCONNECTION
