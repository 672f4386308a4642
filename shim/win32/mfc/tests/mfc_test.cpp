// The framework core: strings in code page 1252, collections, run-time classes,
// exceptions, disk and memory files, message maps, the idle loop and the program entry.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../kernel/tests/runtime_fixture.h"
#include "../../user/tests/watchdog.h"
#include "base/errors.h"
#include "kernel/event.h"
#include "mfc/collections.h"
#include "mfc/exceptions.h"
#include "mfc/file.h"
#include "mfc/memfile.h"
#include "mfc/sync.h"
#include "mfc/wnd.h"

namespace {

TEST(MfcString, KeepsCodePage1252BytesThroughFormatCaseAndMapKeys)
{
    CString s;
    s.Format("%s=%d\xB5s", "t", 5);
    EXPECT_EQ(s, "t=5\xB5s");
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xB5);
    EXPECT_EQ(CString("\xC4rger \xB5").CompareNoCase("\xE4RGER \xB5"), 0);
    EXPECT_NE(CString("\xB5").CompareNoCase("\x9C"), 0);
    EXPECT_LT(CString("a").Compare("b"), 0);
    CString up("stra\xDF" "e \xE9t\xE9");
    up.MakeUpper();
    EXPECT_EQ(up, "STRA\xDF" "E \xC9T\xC9");  // sharp s has no capital in one byte
    CMapStringToPtr map;
    int a = 1;
    map.SetAt(s, &a);
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup("t=5\xB5s", found));
    EXPECT_EQ(found, &a);
    EXPECT_FALSE(map.Lookup("t=5us", found));
    EXPECT_EQ(CString("abcdef").Mid(2, 3), "cde");
    EXPECT_EQ(CString("abcdef").Right(2), "ef");
    EXPECT_EQ(CString("a.b.c").ReverseFind('.'), 3);
}

TEST(MfcCollections, MapFindsEveryKeyWhateverTheTableSize)
{
    for (UINT size : {17u, 200u}) {
        CMap<int, int, int, int> m;
        m.InitHashTable(size);
        for (int i = 0; i < 1000; ++i)
            m[i * 7] = i;
        EXPECT_EQ(m.GetHashTableSize(), size);
        EXPECT_EQ(m.GetCount(), 1000);
        int missing = 0;
        for (int i = 0; i < 1000; ++i) {
            int v = -1;
            if (!m.Lookup(i * 7, v) || v != i)
                ++missing;
        }
        EXPECT_EQ(missing, 0) << size;
        EXPECT_TRUE(m.RemoveKey(7));
        int v;
        EXPECT_FALSE(m.Lookup(7, v));
        int walked = 0;
        POSITION pos = m.GetStartPosition();
        while (pos != nullptr) {
            int k, val;
            m.GetNextAssoc(pos, k, val);
            ++walked;
        }
        EXPECT_EQ(walked, 999);
    }
    CMapWordToPtr w;
    w[3] = &w;
    void* p = nullptr;
    EXPECT_TRUE(w.Lookup(3, p));
    CPtrList list;
    int x = 1, y = 2, z = 3;
    list.AddTail(&y);
    list.AddHead(&x);
    list.AddTail(&z);
    list.RemoveAt(list.Find(&y));
    std::vector<void*> order;
    for (POSITION q = list.GetHeadPosition(); q != nullptr;)
        order.push_back(list.GetNext(q));
    EXPECT_EQ(order, (std::vector<void*>{&x, &z}));
    CArray<int, int> arr;
    arr.SetAtGrow(4, 9);
    EXPECT_EQ(arr.GetSize(), 5);
    CStringArray strings;
    strings.Add("one");
    strings.InsertAt(0, "zero");
    EXPECT_EQ(strings[1], "one");
}

}  // namespace

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShape)
class CNotMade : public CObject {
    DECLARE_DYNAMIC(CNotMade)
};
IMPLEMENT_DYNAMIC(CNotMade, CObject)

namespace {

// A file on drive C: (a folder of this test): a missing one throws with the
// not-found cause, a written one reads back whole through the same interface a
// memory file has.
TEST(MfcFile, DiskFilesThrowTheirCauseAndReadBackWhatWasWritten)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    const std::filesystem::path root =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("mfc-file-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "c" / "Dir");
    std::filesystem::create_directories(root / "c" / "x");
    ::setenv("MVL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);

    try {
        CFile missing("C:\\x\\y.dat", CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e->m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(e->m_strFileName, "C:\\x\\y.dat");
        e->Delete();
    }
    CFile quiet;
    CFileException why;
    EXPECT_FALSE(quiet.Open("C:\\dir\\none.wfm", CFile::modeRead | CFile::typeBinary, &why));
    EXPECT_EQ(why.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(quiet.Open("C:\\nodir\\none.wfm", CFile::modeRead, &why));
    EXPECT_EQ(why.m_cause, CFileException::badPath);

    std::string data(70000, 'a');
    data[69999] = '\xB5';
    CMemFile memory;
    for (CFile* f : {static_cast<CFile*>(nullptr), static_cast<CFile*>(&memory)}) {
        CFile disk;
        if (f == nullptr) {
            ASSERT_TRUE(disk.Open("c:/DIR/Out.WFM", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
            f = &disk;
        }
        f->Write(data.data(), 40000);
        f->Write(data.data() + 40000, 30000);
        EXPECT_EQ(f->GetLength(), 70000u);
        EXPECT_EQ(f->Seek(-1, CFile::end), 69999u);
        f->Close();
    }
    EXPECT_EQ(std::filesystem::file_size(root / "c" / "Dir" / "Out.WFM"), 70000u);

    CFile in("C:\\Dir\\out.wfm", CFile::modeRead | CFile::shareDenyWrite);
    std::string back(80000, '\0');
    EXPECT_EQ(in.Read(back.data(), 80000), 70000u);
    back.resize(70000);
    EXPECT_EQ(back, data);
    EXPECT_EQ(in.Read(back.data(), 10), 0u);
    in.SeekToBegin();
    EXPECT_EQ(in.GetPosition(), 0u);
    in.Close();

    ::unsetenv("MVL_DRIVES");
    std::filesystem::remove_all(root);
}

TEST(MfcObject, RunTimeClassesCreateAndKnowTheirKind)
{
    CObject* o = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CNotMade)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CCircle");
    delete o;
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), RUNTIME_CLASS(CShape));
    EXPECT_EQ(RUNTIME_CLASS(CNotMade)->CreateObject(), nullptr);
}

TEST(MfcFile, MemoryFileOnACallersBufferNeverGrows)
{
    BYTE stack[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // With no growth the file is the whole buffer.
    CMemFile whole(stack, sizeof stack);
    EXPECT_EQ(whole.GetLength(), 8u);
    BYTE back[16] = {};
    EXPECT_EQ(whole.Read(back, sizeof back), 8u);
    EXPECT_EQ(back[7], 8);
    whole.SeekToBegin();
    whole.Write("ab", 2);
    EXPECT_EQ(stack[0], 'a');
    EXPECT_EQ(stack[1], 'b');
    try {
        whole.Write("0123456789", 7);
        ADD_FAILURE() << "the buffer grew";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_EQ(whole.GetPosition(), 2u) << "a refused write moves nothing";
    EXPECT_EQ(stack[2], 3);
    EXPECT_EQ(whole.Detach(), stack);
    EXPECT_EQ(whole.GetLength(), 0u);

    // With a growth size it starts empty and still stays on the buffer.
    CMemFile empty(stack, sizeof stack, 64);
    EXPECT_EQ(empty.GetLength(), 0u);
    empty.Write("wxyz", 4);
    EXPECT_EQ(empty.GetLength(), 4u);
    EXPECT_EQ(stack[3], 'z');
    try {
        empty.Write("12345", 5);
        ADD_FAILURE() << "the buffer grew";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST(MfcFile, MemoryFileGrowsAndExceptionsCarryTheirCause)
{
    CMemFile f(16);
    std::string data(100, 'x');
    data[99] = '\xB5';
    f.Write(data.data(), 60);
    f.Write(data.data() + 60, 40);
    EXPECT_EQ(f.GetLength(), 100u);
    EXPECT_EQ(f.GetBufferSize(), 112u);
    f.SeekToBegin();
    std::string back(100, '\0');
    EXPECT_EQ(f.Read(back.data(), 200), 100u);
    EXPECT_EQ(back, data);
    try {
        f.Seek(-1, CMemFile::begin);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }

    EXPECT_EQ(CFileException::OsErrorToException(ERROR_FILE_NOT_FOUND), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_ACCESS_DENIED), CFileException::accessDenied);
    try {
        CFileException::ThrowOsError(static_cast<LONG>(ERROR_FILE_NOT_FOUND), "C:\\x\\y.dat");
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        auto* fe = static_cast<CFileException*>(e);
        EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(fe->m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
        char text[64];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_STREQ(text, "C:\\x\\y.dat was not found.");
        char tiny[5];
        e->GetErrorMessage(tiny, sizeof tiny);
        EXPECT_STREQ(tiny, "C:\\x");
        e->Delete();
    }
}

UINT osvShutdown = RegisterWindowMessageA("Osv_SHUTDOWN");
std::vector<std::string> trail;
HANDLE idleDone;

class CIdleThread : public CWinThread {
    DECLARE_DYNCREATE(CIdleThread)
public:
    BOOL InitInstance() override
    {
        // Waiting messages come before any idle processing.
        for (int i = 0; i < 3; ++i)
            ::PostThreadMessageA(GetCurrentThreadId(), WM_APP, static_cast<WPARAM>(i), 0);
        return TRUE;
    }
    BOOL OnIdle(LONG count) override
    {
        trail.push_back("I" + std::to_string(count));
        if (count < 2)
            return TRUE;
        SetEvent(idleDone);
        return FALSE;
    }
    void OnApp(WPARAM w, LPARAM) { trail.push_back("M" + std::to_string(w)); }
    void OnShutdown(WPARAM, LPARAM) { trail.push_back("S"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CIdleThread, CWinThread)
BEGIN_MESSAGE_MAP(CIdleThread, CWinThread)
ON_THREAD_MESSAGE(WM_APP, OnApp)
ON_REGISTERED_THREAD_MESSAGE(osvShutdown, OnShutdown)
END_MESSAGE_MAP()

class MfcRuntime : public Win32Runtime {};

TEST_F(MfcRuntime, IdleCountsRestartAfterMessagesAndKickIdle)
{
    idleDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CIdleThread), 0, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(idleDone, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(t->PostThreadMessage(osvShutdown, 0, 0));
    ASSERT_EQ(WaitForSingleObject(idleDone, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(t->PostThreadMessage(WM_KICKIDLE, 0, 0));
    ASSERT_EQ(WaitForSingleObject(idleDone, INFINITE), WAIT_OBJECT_0);
    t->PostThreadMessage(WM_QUIT, 0, 0);
    WaitForSingleObject(t->m_hThread, INFINITE);
    EXPECT_EQ(trail, (std::vector<std::string>{"M0", "M1", "M2", "I0", "I1", "I2", "S", "I0", "I1", "I2", "I0",
                                               "I1", "I2"}));
    delete t;
}

UINT pingMsg = RegisterWindowMessageA("MvlScopeDifferentThread");

class CSinkWnd : public CWnd {
public:
    std::vector<std::string> got;
    LRESULT OnUser(WPARAM w, LPARAM) { got.push_back("user" + std::to_string(w)); return 7; }
    LRESULT OnPing(WPARAM w, LPARAM) { got.push_back("ping" + std::to_string(w)); return 8; }
    int OnCreate(LPCREATESTRUCT) { got.push_back("create"); return 0; }
    void OnTimer(UINT_PTR id) { got.push_back("timer" + std::to_string(id)); KillTimer(id); }
    void OnDestroy() { got.push_back("destroy"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSinkWnd, CWnd)
ON_MESSAGE(WM_USER, OnUser)
ON_REGISTERED_MESSAGE(pingMsg, OnPing)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(MfcRuntime, WindowMessageMapsReachTheirHandlers)
{
    CSinkWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "sink", 0, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    EXPECT_EQ(w.SendMessage(WM_USER, 1), 7);
    EXPECT_EQ(w.SendMessage(pingMsg, 2), 8);
    EXPECT_EQ(w.SendMessage(WM_USER + 9), 0);  // no handler: the default procedure
    w.SetTimer(3, 10);
    MSG m;
    while (w.got.size() < 4 && GetMessageA(&m, nullptr, 0, 0))
        DispatchMessageA(&m);
    w.DestroyWindow();
    EXPECT_EQ(w.got, (std::vector<std::string>{"create", "user1", "ping2", "timer3", "destroy"}));
    EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(MfcRuntime, RegisteredClassesAreOnePerSetOfAttributes)
{
    LPCSTR plain = AfxRegisterWndClass(0);
    EXPECT_EQ(plain, AfxRegisterWndClass(0)) << "the same attributes give the same class";
    LPCSTR other = AfxRegisterWndClass(CS_DBLCLKS);
    EXPECT_STRNE(plain, other);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, other, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    // Windows of the class go through their object's message map.
    CSinkWnd w;
    ASSERT_TRUE(w.CreateEx(0, plain, "sink", 0, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(w.SendMessage(WM_USER, 4), 7);
    char name[64] = {};
    GetClassNameA(w.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, plain);
    w.DestroyWindow();
}

TEST_F(MfcRuntime, SyncObjectsLockAndUnlock)
{
    CEvent ev(FALSE, TRUE);
    CSingleLock waitEv(&ev);
    EXPECT_FALSE(waitEv.Lock(0));
    ev.SetEvent();
    EXPECT_TRUE(waitEv.Lock(0));
    CMutex mutex;
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
    }
    CCriticalSection cs;
    CSingleLock csLock(&cs, TRUE);
    EXPECT_TRUE(csLock.IsLocked());
    EXPECT_TRUE(csLock.Unlock());
}

TEST_F(MfcRuntime, ProgramEntryGivesTheCommandLineAsWritten)
{
    PROCESS_INFORMATION pi = start("mfcapp /m 7 /a  app");
    EXPECT_EQ(finish(pi), 0u);
    std::ifstream in(dir_ / "cmdline.txt", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "/m 7 /a  app");
}

}  // namespace
