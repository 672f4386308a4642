// A control's error as its caller sees it.
#pragma once

#include "com/oleauto.h"
#include "mfc/exceptions.h"
#include "mfc/olevariant.h"  // COleException: another failure of a call (its HRESULT)
#include "mfc/string.h"

class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCSTR lpszDescription, UINT nHelpID, WORD wCode);
    ~COleDispatchException() override;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    WORD m_wCode;
    SCODE m_scError = 0;
    CString m_strDescription;
    CString m_strSource;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
};

[[noreturn]] void AfxThrowOleDispatchException(WORD wCode, LPCSTR lpszDescription, UINT nHelpID = 0);
