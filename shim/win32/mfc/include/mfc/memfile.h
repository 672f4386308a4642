// CMemFile: a file in memory that grows in blocks of nGrowBytes, or a file on the
// caller's buffer: with nGrowBytes 0 its length is the buffer's size, and a write or
// SetLength past the buffer throws CMemoryException.
#pragma once

#include <vector>

#include "mfc/file.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024) : grow_(nGrowBytes == 0 ? 1024 : nGrowBytes) {}
    // Only nGrowBytes 0 is supported here: the buffer cannot grow.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Throws CFileException(badSeek) before the start.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return size_; }
    ULONGLONG GetPosition() const override { return pos_; }
    void SetLength(ULONGLONG n);
    // The room held now: a multiple of the block size.
    SIZE_T GetBufferSize() const { return fixed_ != nullptr ? fixedSize_ : buf_.size(); }
    void Close() override {}
    void Abort() override {}

private:
    void reserve(ULONGLONG n);
    BYTE* data() { return fixed_ != nullptr ? fixed_ : buf_.data(); }
    UINT grow_;
    std::vector<BYTE> buf_;
    BYTE* fixed_ = nullptr;
    UINT fixedSize_ = 0;
    ULONGLONG size_ = 0;
    ULONGLONG pos_ = 0;
};
