// Documents and their templates (a single document with its frame and view),
// the command line's shell command, and the recent-file list kept in the
// application's profile.
#pragma once

#include <vector>

#include "mfc/collections.h"
#include "mfc/frame.h"

// The framework's own commands.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE4 0xE113
#define ID_FILE_MRU_LAST 0xE11F
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    // The last view gone closes the document (m_bAutoDelete).
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // A new, empty document: its contents go, it is not modified.
    virtual BOOL OnNewDocument();
    // Destroys the frames showing it, then (m_bAutoDelete) the document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    // The document first, then its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bAutoDelete = TRUE;
    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override = default;

    // lpszPathName null: a new document. Null when document, frame or view
    // cannot be made.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual CDocument* CreateNewDocument();
    // The frame of the template's resource with the view in it, for pDoc.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // "Untitled".
    virtual void SetDefaultTitle(CDocument* pDocument);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    // The one document: made with its frame and view the first time (the frame
    // becomes the thread's main window when it has none), made new again after.
    // Opening a file is not supported (null).
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;

    CDocument* m_pOnlyDoc = nullptr;
};

class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    ~CCommandLineInfo() override = default;
    // Each parameter of the command line (without its / or -, bFlag then TRUE).
    // The first that is no flag names a file to open.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

// The most recently used names first, kept in the profile as one section of
// entries made by lpszEntryFormat (1-based). Names compare without regard to case.
class CRecentFileList {
public:
    // nStart: the command of the first entry.
    CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    CString& operator[](int nIndex) { return m_arrNames[static_cast<size_t>(nIndex)]; }
    // To the front (from where it was, or pushing the last out).
    virtual void Add(LPCSTR lpszPathName);
    // The later ones move up.
    virtual void Remove(int nIndex);
    // A menu's update of the first entry's command: the entries ("&1 name", ...)
    // in place of the ones shown before, or the placeholder (greyed) when the list
    // is empty. Nothing for any other window's update.
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    virtual void ReadList();
    // Empty entries leave the profile.
    virtual void WriteList();

    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    CString m_strOriginal;  // the placeholder's text

protected:
    std::vector<CString> m_arrNames;
};
