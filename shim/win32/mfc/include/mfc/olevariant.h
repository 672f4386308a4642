// The framework's OLE parts the programs use: COleVariant (a VARIANT that frees
// itself; narrow text is code page 1252), COleException and AfxOleInit.
#pragma once

#include "com/oleauto.h"
#include "mfc/exceptions.h"
#include "mfc/string.h"

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = 0) : m_sc(sc) {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    SCODE m_sc;
};
[[noreturn]] void AfxThrowOleException(SCODE sc);

// Failures of the underlying calls are thrown as COleException.
class COleVariant : public VARIANT {
public:
    COleVariant();
    COleVariant(const VARIANT& src);
    COleVariant(const COleVariant& src);
    COleVariant(LPCSTR lpszSrc);
    COleVariant(const CString& strSrc);
    COleVariant(BYTE nSrc);
    // vtSrc VT_I2 or VT_BOOL.
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
    // vtSrc VT_I4, VT_ERROR or VT_BOOL.
    COleVariant(LONG lSrc, VARTYPE vtSrc = VT_I4);
    COleVariant(float fltSrc);
    COleVariant(double dblSrc);
    ~COleVariant();

    const COleVariant& operator=(const VARIANT& src);
    const COleVariant& operator=(const COleVariant& src);
    const COleVariant& operator=(LPCSTR lpszSrc);
    const COleVariant& operator=(LONG lSrc);
    const COleVariant& operator=(double dblSrc);
    bool operator==(const VARIANT& other) const;

    void Clear();
    void ChangeType(VARTYPE vartype, LPVARIANT pSrc = nullptr);
    void Attach(VARIANT& varSrc);
    VARIANT Detach();
    operator LPVARIANT() { return this; }
    operator const VARIANT*() const { return this; }
};

// Makes the calling thread an OLE apartment with the framework's message filter
// (mfc/oleserver.h); FALSE when it cannot be.
BOOL AfxOleInit();
