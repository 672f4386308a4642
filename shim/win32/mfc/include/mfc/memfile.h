// CMemFile: a file in memory that grows in blocks of nGrowBytes.
#pragma once

#include <vector>

#include "mfc/exceptions.h"

class CMemFile : public CObject {
    DECLARE_DYNAMIC(CMemFile)
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    explicit CMemFile(UINT nGrowBytes = 1024) : grow_(nGrowBytes == 0 ? 1024 : nGrowBytes) {}

    UINT Read(void* lpBuf, UINT nCount);
    void Write(const void* lpBuf, UINT nCount);
    // Throws CFileException(badSeek) before the start.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetLength() const { return size_; }
    ULONGLONG GetPosition() const { return pos_; }
    void SetLength(ULONGLONG n);
    // The room held now: a multiple of the block size.
    SIZE_T GetBufferSize() const { return buf_.size(); }
    void Close() {}

private:
    void reserve(ULONGLONG n);
    UINT grow_;
    std::vector<BYTE> buf_;
    ULONGLONG size_ = 0;
    ULONGLONG pos_ = 0;
};
