// Documents, the single-document template and the application's shell command.
#include <algorithm>
#include <set>

#include "mfc/doc.h"

// Ties documents, views and frames together and starts the application's first document. A
// template creates the document, then a frame that receives document and view class through a
// CCreateContext; views point back at their document, and the document at its template. Closing
// runs the other way: frames are destroyed, their views leave the list, and an auto-deleting
// document is freed with the last one. The command line is split into parameters that choose the
// shell command, which leads to OnFileNew and the first template.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocument::~CDocument()
{
    // Views may outlive the document, so their back pointers are cleared.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    // The template must forget the document too, or its pointer to the only document would dangle.
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CView* pView)
{
    // A view is listed once, so RemoveView can take out a single entry and the emptiness test
    // stays right.
    if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    // Losing the last view closes the document, which may delete it, so nothing may touch the
    // object after this call.
    if (m_views.empty() && m_bAutoDelete)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the view's index plus one, which leaves null free to mean the end. With two
    // views the positions run 1, 2, null.
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    auto k = reinterpret_cast<UINT_PTR>(rPosition);
    // A position past the end, for instance after views were removed, ends the walk instead of
    // reading outside the list.
    if (k == 0 || k > m_views.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    CView* v = m_views[k - 1];
    rPosition = k < m_views.size() ? reinterpret_cast<POSITION>(k + 1) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Loops over a copy, because an OnUpdate handler may add or remove views.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // The views leave as their frames go; the document stays until the end.
    BOOL autoDelete = m_bAutoDelete;
    // Switched off while the views go; otherwise RemoveView would call this method again for the
    // last view and delete the document under the running loop.
    m_bAutoDelete = FALSE;
    while (!m_views.empty()) {
        CView* v = m_views.front();
        size_t before = m_views.size();
        CWnd* frame = v->GetParentFrame();
        if (frame != nullptr)
            frame->DestroyWindow();
        else
            v->DestroyWindow();
        // Destroying the window normally removes the view from the list. If nothing changed it is
        // taken out by hand, or the loop would never end. The pointer is only compared until the
        // list shows that the view is still there.
        if (m_views.size() == before && !m_views.empty() && m_views.front() == v)
            RemoveView(v);  // a view without a window
    }
    // Restored before the final test, so a document that was not auto-deleting survives its
    // closing.
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Commands try the document's own handlers first and reach the template only if none took
    // them.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // The base template keeps no list of documents, only this link; CSingleDocTemplate adds its
    // own record of the one document.
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* o = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
    // The class record could make any kind of object. One of the wrong type is deleted, since the
    // cast below is unchecked.
    if (o == nullptr || !o->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete o;
        return nullptr;
    }
    auto* doc = static_cast<CDocument*>(o);
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    // The frame makes its view from this class during LoadFrame, so the context has to be filled
    // beforehand.
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* o = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
    if (o == nullptr || !o->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete o;
        return nullptr;
    }
    auto* frame = static_cast<CFrameWnd*>(o);
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window was made went with it; one that never had one is ours.
        if (win32::mfc::frameAlive(frame))
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    pDocument->SetTitle("Untitled");
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // Clears the document's link so that its destructor does not call into a template that is
    // gone.
    if (m_pOnlyDoc != nullptr)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document must not make the template forget its current one.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    // Opening by name is not handled here: a path gives null, and a null path means a new
    // document.
    if (lpszPathName != nullptr)
        return nullptr;
    // The existing document is reused with its frame and views; OnNewDocument just empties it.
    if (m_pOnlyDoc != nullptr)
        return m_pOnlyDoc->OnNewDocument() ? m_pOnlyDoc : nullptr;
    CDocument* doc = CreateNewDocument();
    if (doc == nullptr)
        return nullptr;
    // The document outlives a frame that fails to be made.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // With the flag left on, a failing frame could take its view along and so delete the document,
    // and the delete below would free it a second time.
    doc->m_bAutoDelete = TRUE;
    if (frame == nullptr) {
        delete doc;
        return nullptr;
    }
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
        frame->DestroyWindow();  // the document goes with its view
        return nullptr;
    }
    CWinThread* thread = AfxGetThread();
    // An existing main window is kept. ProcessShellCommand judges the success of a new file by
    // this pointer, as OnFileNew returns nothing.
    if (thread != nullptr && thread->m_pMainWnd == nullptr)
        thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL)
{
    // The first parameter that is no flag becomes the file name; later ones and all flags are
    // ignored.
    if (!bFlag && m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate != nullptr)
        m_templates.push_back(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // The parameters as the Windows rules split them: blanks between, quotes
    // keeping blanks.
    std::vector<std::string> params;
    const char* p = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string param;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            // Quotes switch the mode and are dropped, wherever they stand: /p "my file.txt" gives
            // "/p" and "my file.txt". An empty pair gives an empty parameter.
            if (*p == '"')
                quoted = !quoted;
            else
                param += *p;
        }
        params.push_back(param);
    }
    for (size_t k = 0; k < params.size(); ++k) {
        const std::string& s = params[k];
        bool flag = !s.empty() && (s[0] == '/' || s[0] == '-');
        // The flag sign is stripped before the call, and the last argument is true for the final
        // parameter.
        rCmdInfo.ParseParam(flag ? s.c_str() + 1 : s.c_str(), flag, k + 1 == params.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileNothing: return TRUE;
    default: return FALSE;
    }
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* t = GetFirstDocTemplate(); t != nullptr)
        t->OpenDocumentFile(nullptr);
}
