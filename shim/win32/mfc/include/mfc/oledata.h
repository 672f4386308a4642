// Data for the clipboard: COleDataSource caches global blocks by format and puts
// them on the clipboard; CSharedFile is a memory file whose contents leave as a
// global block.
#pragma once

#include <vector>

#include "kernel/global_memory.h"
#include "mfc/memfile.h"
#include "mfc/olevariant.h"
#include "mfc/wnd.h"

using CLIPFORMAT = WORD;
struct tagFORMATETC;
using LPFORMATETC = tagFORMATETC*;

class CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)
public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096)
        : CMemFile(nGrowBytes), flags_(nAllocFlags)
    {
    }
    // A block (of the allocation flags) holding the file's bytes; the file is left
    // empty. Null when the block cannot be had.
    HGLOBAL Detach();

private:
    UINT flags_;
};

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource() = default;
    ~COleDataSource() override;
    // The source owns the block from now on.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();
    // Puts the cached data on the clipboard, which takes the blocks and this object
    // (allocated with new) with them: the object is deleted. When the clipboard
    // cannot be opened or takes no data, COleException (CLIPBRD_E_CANT_OPEN or
    // CLIPBRD_E_CANT_SET) is thrown and the object stays the caller's.
    void SetClipboard();

private:
    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> cache_;
};
