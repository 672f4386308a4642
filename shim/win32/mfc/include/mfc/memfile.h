// CMemFile: a file in memory that grows in blocks of nGrowBytes.
#pragma once

#include <vector>

#include "mfc/file.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024) : grow_(nGrowBytes == 0 ? 1024 : nGrowBytes) {}

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Throws CFileException(badSeek) before the start.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return size_; }
    ULONGLONG GetPosition() const override { return pos_; }
    void SetLength(ULONGLONG n);
    // The room held now: a multiple of the block size.
    SIZE_T GetBufferSize() const { return buf_.size(); }
    void Close() override {}
    void Abort() override {}

private:
    void reserve(ULONGLONG n);
    UINT grow_;
    std::vector<BYTE> buf_;
    ULONGLONG size_ = 0;
    ULONGLONG pos_ = 0;
};
