#include "constraints/save_recall_wfm/sr_wfm_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/dbms_setup_file.h"
#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"

namespace srwfm {

namespace {

std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The bare name as a DOS disk stores it: lower case, trailing dots and blanks dropped.
std::string baseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    std::string name = lowered(base);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

bool isRefFileName(const char* path)
{
    const std::string name = baseName(path);
    return name.size() == 12 && name.compare(0, 7, "cvx_ref") == 0 && name[7] >= '1' && name[7] <= '4' &&
           name.compare(8, 4, ".wfm") == 0;
}

bool sameFile(const char* a, const char* b) { return lowered(vxfsHostPath(a)) == lowered(vxfsHostPath(b)); }

uint32_t takeName(const dbmsNString& name, char* path)
{
    if (name.numChars > kMaxFileNameChars)
        return kErrNameTooLong;
    const int32_t length = name.numChars < 0 ? 0 : name.numChars;
    std::memcpy(path, name.chars, static_cast<size_t>(length));
    path[length] = '\0';
    return vxfsOnDisk(path) ? 0 : kErrNotFound;
}

// A reference file as it was before the transaction first touched it.
struct RefUndo {
    int32_t ref;
    bool hadFile;
    char backup[64];
};
RefUndo* pending[4] = {};

void backupPath(int32_t ref, char* out)
{
    std::snprintf(out, 64, "%sCVX_UNDO%d.TMP", kRefWfmDirectory, static_cast<int>(ref + 1));
}

// The transaction kept the change: the old file goes.
void acceptChange(void* p)
{
    auto* undo = static_cast<RefUndo*>(p);
    if (undo->hadFile)
        vxfsRemove(undo->backup);
    pending[undo->ref] = nullptr;
    delete undo;
}

// The old file (or its absence) comes back. A kept copy that must stay for a later
// refusal is copied back; otherwise, or where the disk cannot take the copy, it is
// moved back.
void putBackKeptFile(const RefUndo& undo, bool keepCopy)
{
    char path[64];
    refPath(undo.ref, path);
    vxfsRemove(path);
    if (!undo.hadFile || (keepCopy && binFileCopy(undo.backup, path) == 0))
        return;
    if (vxfsRename(undo.backup, path) != 0)
        binFileCopy(undo.backup, path);
}

// The transaction was refused.
void takeBackChange(void* p)
{
    auto* undo = static_cast<RefUndo*>(p);
    putBackKeptFile(*undo, false);
    if (undo->hadFile)
        vxfsRemove(undo->backup);
    pending[undo->ref] = nullptr;
    delete undo;
}

}  // namespace

uint32_t checkSaveName(const dbmsNString& name, char* path)
{
    uint32_t error = takeName(name, path);
    if (error == 0 && (dbmsIsStoreFileName(path) || isRefFileName(path)))
        error = kErrMediaProtected;
    return error;
}

uint32_t checkRecallName(const dbmsNString& name, int32_t ref, char* path)
{
    uint32_t error = takeName(name, path);
    if (error != 0)
        return error;
    char own[64];
    refPath(ref, own);
    if (dbmsIsStoreFileName(path) || sameFile(path, own))
        return kErrMediaProtected;
    return 0;
}

void refPath(int32_t ref, char* path) { srWfmRefFilePath(ref + 1, path, 64); }

int32_t keepRefForUndo(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    if (pending[ref] != nullptr)
        return 0;   // the state before the transaction is kept already
    char path[64];
    refPath(ref, path);
    auto* undo = new RefUndo{ref, vxfsExists(path), {}};
    backupPath(ref, undo->backup);
    if (undo->hadFile && binFileCopy(path, undo->backup) != 0) {
        vxfsRemove(undo->backup);
        delete undo;
        return -1;
    }
    pending[ref] = undo;
    registerForAllocatedMemoryCleanup(acceptChange, undo, takeBackChange, undo);
    return 0;
}

void takeBackRefNow(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    if (const RefUndo* undo = pending[ref])
        putBackKeptFile(*undo, true);
}

int32_t copyIntoRef(const char* from, int32_t ref)
{
    if (keepRefForUndo(ref) != 0)
        return -1;
    char path[64];
    refPath(ref, path);
    return binFileCopy(from, path) == 0 ? 0 : -1;
}

int32_t removeRef(int32_t ref)
{
    if (keepRefForUndo(ref) != 0)
        return -1;
    char path[64];
    refPath(ref, path);
    return vxfsExists(path) && vxfsRemove(path) != 0 ? -1 : 0;
}

}  // namespace srwfm
