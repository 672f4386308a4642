// The network instrument server (VXI-11) component: an in-process COM class whose
// dual interface starts and stops the server and tells whether it runs. It serves
// nothing; its state is the file vxi11-server in the runtime folder ("1" running,
// "0" or no file stopped), shared by every instance and program, so that a test can
// stop it as if it had stopped on its own.
#pragma once

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/objbase.h"

inline constexpr CLSID CLSID_Vxi11Server = {0x5808D51F, 0x528A, 0x4102, {0xBA, 0x67, 0xA2, 0x16, 0x8B, 0xA9, 0x18, 0xB2}};
inline constexpr IID IID_IVxi11Server = {0xBC3EB411, 0x9D93, 0x4BA7, {0x93, 0x91, 0x73, 0xAA, 0x81, 0xD1, 0xE1, 0x81}};

// Slots 8 to 12 after the seven of IUnknown and IDispatch.
struct IVxi11Server : IDispatch {
    virtual HRESULT Start() = 0;                        // 8
    virtual HRESULT Stop() = 0;                         // 9
    virtual HRESULT get_Version(LONG* version) = 0;     // 10: 1
    virtual HRESULT get_Served(LONG* requests) = 0;     // 11: requests served (none)
    virtual HRESULT get_Running(LONG* running) = 0;     // 12: non-zero running
};
WIN32_DECLARE_IID(IVxi11Server, IID_IVxi11Server)

// DISPIDs of the same members for late-bound callers.
#define DISPID_VXI11_START 1
#define DISPID_VXI11_STOP 2
#define DISPID_VXI11_VERSION 3
#define DISPID_VXI11_SERVED 4
#define DISPID_VXI11_RUNNING 5
