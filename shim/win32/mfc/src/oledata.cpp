// The clipboard's data source and the shared memory file.
#include "mfc/oledata.h"

#include <cstring>

#include "user/clipboard.h"

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

HGLOBAL CSharedFile::Detach()
{
    SIZE_T n = static_cast<SIZE_T>(GetLength());
    HGLOBAL h = GlobalAlloc(flags_ | GMEM_ZEROINIT, n == 0 ? 1 : n);
    if (h == nullptr)
        return nullptr;
    if (n > 0) {
        SeekToBegin();
        void* p = GlobalLock(h);
        Read(p, static_cast<UINT>(n));
        GlobalUnlock(h);
    }
    SetLength(0);
    return h;
}

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC)
{
    for (auto& [f, h] : cache_)
        if (f == cfFormat) {
            GlobalFree(h);
            h = hGlobal;
            return;
        }
    cache_.emplace_back(cfFormat, hGlobal);
}

void COleDataSource::Empty()
{
    for (auto& [f, h] : cache_)
        GlobalFree(h);
    cache_.clear();
}

void COleDataSource::SetClipboard()
{
    constexpr SCODE kCantOpen = static_cast<SCODE>(0x800401D0);
    constexpr SCODE kCantSet = static_cast<SCODE>(0x800401D2);
    if (!OpenClipboard(nullptr))
        AfxThrowOleException(kCantOpen);
    EmptyClipboard();
    bool all = true;
    for (auto& [f, h] : cache_) {
        if (SetClipboardData(f, h) == nullptr)
            all = false;
        else
            h = nullptr;  // the clipboard's now
    }
    CloseClipboard();
    std::erase_if(cache_, [](const auto& e) { return e.second == nullptr; });
    if (!all)
        AfxThrowOleException(kCantSet);
    delete this;
}
