#include "diagnostics/event_logger.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/nvram_use_lock.h"
#include "platform/sys_log.h"
#include "vxfs.h"

EventLogger* EventLoggerPtr = nullptr;

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kEntryBytes = 88;
constexpr size_t kMaxFileBytes = kHeaderBytes + kEntryBytes * EVENT_LOG_ENTRIES;

UINT32 crc32Mpeg2(const UINT8* bytes, size_t count)
{
    UINT32 crc = 0xFFFFFFFFu;
    for (size_t k = 0; k < count; ++k) {
        crc ^= static_cast<UINT32>(bytes[k]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void putU32(UINT8* at, UINT32 v)
{
    at[0] = static_cast<UINT8>(v >> 24);
    at[1] = static_cast<UINT8>(v >> 16);
    at[2] = static_cast<UINT8>(v >> 8);
    at[3] = static_cast<UINT8>(v);
}

void putU16(UINT8* at, UINT16 v)
{
    at[0] = static_cast<UINT8>(v >> 8);
    at[1] = static_cast<UINT8>(v);
}

UINT32 getU32(const UINT8* at)
{
    return static_cast<UINT32>(at[0]) << 24 | static_cast<UINT32>(at[1]) << 16 |
           static_cast<UINT32>(at[2]) << 8 | at[3];
}

UINT16 getU16(const UINT8* at)
{
    return static_cast<UINT16>(at[0] << 8 | at[1]);
}

}  // namespace

EventLogger::EventLogger(const char* directory)
    : path_(std::string(directory) + "EVENTLOG.DAT"), tempPath_(std::string(directory) + "EVENTLOG.TMP")
{
    initLogInfo();
    for (UINT16 client : {3, 2, 1, 0})
        registerWithLogger(client, &errSysConvFunc);
    // A copy left by a rewrite that was cut short only takes room.
    if (vxfsExists(tempPath_.c_str()))
        vxfsRemove(tempPath_.c_str());
    if (!vxfsExists(path_.c_str())) {
        clearLog();
        return;
    }
    if (!loadLog()) {
        initLogInfo();
        clearLog();
        addLogEntry(0, 1, "Clr Corrupt Log");
    }
}

void EventLogger::initLogInfo()
{
    for (EveLogEvent& e : entries_)
        e = EveLogEvent{};
    count_ = nextIndex_ = overwrite_ = 0;
    readCursor_ = readsLeft_ = 0;
}

bool EventLogger::loadLog()
{
    FILE* f = vxfsFopen(path_.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<UINT8> image(kMaxFileBytes + 1);
    size_t size = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);

    if (size < kHeaderBytes)
        return false;
    UINT8 count = image[4], next = image[5], overwrite = image[6];
    size_t expected = kHeaderBytes + kEntryBytes * count;
    if (count > EVENT_LOG_ENTRIES || next > EVENT_LOG_ENTRIES || size != expected ||
        getU32(image.data()) != crc32Mpeg2(image.data() + 4, expected - 4))
        return false;

    count_ = count;
    nextIndex_ = next;
    overwrite_ = overwrite;
    for (int k = 0; k < count; ++k) {
        const UINT8* at = image.data() + kHeaderBytes + kEntryBytes * k;
        EveLogEvent& e = entries_[k];
        e.timeStamp = getU32(at);
        e.client = getU16(at + 4);
        e.code = getU16(at + 6);
        std::memcpy(e.text, at + 8, EVENT_LOG_TEXT_BYTES);
    }
    readCursor_ = findFirstEntry();
    return true;
}

bool EventLogger::acquire()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(ownerLock_);
    // The holder itself (an assertion met while it writes the log) must not wait.
    if (owner_ == self)
        return false;
    if (!released_.wait_for(hold, std::chrono::milliseconds(EVENT_LOG_LOCK_WAIT_MS),
                            [this] { return owner_ == std::thread::id(); }))
        return false;
    owner_ = self;
    return true;
}

void EventLogger::release()
{
    {
        std::lock_guard<std::mutex> hold(ownerLock_);
        owner_ = std::thread::id();
    }
    released_.notify_one();
}

bool EventLogger::writeFile(const char* name, const char* mode, const UINT8* bytes, size_t size,
                            bool sync)
{
    FILE* f = vxfsFopen(name, mode);
    if (f == nullptr) {
        SYS_syncLogMsg("Event Logger: could not open %s\n", reinterpret_cast<_Vx_usr_arg_t>(name));
        return false;
    }
    bool written = std::fwrite(bytes, 1, size, f) == size && std::fflush(f) == 0 &&
                   (!sync || vxfsSync(name) == 0);
    const int writeErrno = errno;
    bool closed = std::fclose(f) == 0;
    if (!written) {
        SYS_syncLogMsg("Event Logger: could not write to %s\n", reinterpret_cast<_Vx_usr_arg_t>(name));
        errno = writeErrno;
        return false;
    }
    if (!closed)
        SYS_syncLogMsg("Event Logger: could not close %s\n", reinterpret_cast<_Vx_usr_arg_t>(name));
    return closed;
}

void EventLogger::updateLog()
{
    std::vector<UINT8> image(kHeaderBytes + kEntryBytes * count_);
    image[4] = count_;
    image[5] = nextIndex_;
    image[6] = overwrite_;
    for (int k = 0; k < count_; ++k) {
        UINT8* at = image.data() + kHeaderBytes + kEntryBytes * k;
        const EveLogEvent& e = entries_[k];
        putU32(at, e.timeStamp);
        putU16(at + 4, e.client);
        putU16(at + 6, e.code);
        std::memcpy(at + 8, e.text, EVENT_LOG_TEXT_BYTES);
    }
    putU32(image.data(), crc32Mpeg2(image.data() + 4, image.size() - 4));

    // The log lives on "/nvram": its writes wait, within the log's bounded wait, for
    // the NVRAM test, which overwrites the NVRAM meanwhile. Not had, the entries stay
    // here and go out with the next write.
    if (!nvramUseLockFor(EVENT_LOG_LOCK_WAIT_MS)) {
        SYS_syncLogMsg("Event Logger: NVRAM in use, log written later\n");
        return;
    }
    struct Unlock {
        ~Unlock() { nvramUseUnlock(); }
    } unlock;

    // A whole copy renamed over the file: a rewrite cut short leaves the previous
    // log, not one with a stale CRC that the next start would throw away.
    if (writeFile(tempPath_.c_str(), "wb", image.data(), image.size(), true)) {
        if (vxfsRename(tempPath_.c_str(), path_.c_str()) != 0) {
            SYS_syncLogMsg("Event Logger: could not rename %s\n",
                           reinterpret_cast<_Vx_usr_arg_t>(tempPath_.c_str()));
            vxfsRemove(tempPath_.c_str());
        }
        return;
    }
    const bool noRoom = errno == ENOSPC;
    vxfsRemove(tempPath_.c_str());
    if (!noRoom)
        return;
    // The disk is shared with the set-ups and may lack room for the copy. Overwritten
    // without truncating first, a disk that refuses every write leaves the file whole.
    SYS_syncLogMsg("Event Logger: no room for a copy of %s, rewritten in place\n",
                   reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
    const long size = vxfsFileSize(path_.c_str());
    const bool inPlace = size >= 0 && static_cast<size_t>(size) <= image.size();
    writeFile(path_.c_str(), inPlace ? "r+b" : "wb", image.data(), image.size(), false);
}

int EventLogger::addLogEntry(UINT16 client, UINT16 code, const char* text)
{
    return addEntry(client, code, text, false);
}

int EventLogger::addLogEntryBytes(UINT16 client, UINT16 code, const char* bytes)
{
    return addEntry(client, code, bytes, true);
}

int EventLogger::addEntry(UINT16 client, UINT16 code, const char* text, bool wholeRecord)
{
    if (text == nullptr)
        return 1;
    if (!acquire()) {
        // Kept on the console at least: the log's holder may never come back.
        char copy[EVENT_LOG_TEXT_BYTES + 1] = {};
        std::strncpy(copy, text, EVENT_LOG_TEXT_BYTES);
        SYS_syncLogMsg("Event Logger: busy, entry not stored: client %d, code %d, %s\n",
                       static_cast<_Vx_usr_arg_t>(client), static_cast<_Vx_usr_arg_t>(code),
                       reinterpret_cast<_Vx_usr_arg_t>(copy));
        return 1;
    }
    if (count_ == EVENT_LOG_ENTRIES && overwrite_ == 0) {
        release();
        return 1;
    }
    if (nextIndex_ >= EVENT_LOG_ENTRIES && overwrite_ != 0)
        nextIndex_ = 0;

    EveLogEvent& e = entries_[nextIndex_];
    e.timeStamp = static_cast<UINT32>(std::time(nullptr));
    e.client = client;
    e.code = code;
    if (wholeRecord)
        std::memcpy(e.text, text, EVENT_LOG_TEXT_BYTES);
    else
        std::strncpy(e.text, text, EVENT_LOG_TEXT_BYTES);

    ++nextIndex_;
    if (count_ < EVENT_LOG_ENTRIES)
        ++count_;
    updateLog();
    release();
    return 0;
}

void EventLogger::logOverwrite(UINT8 flag)
{
    if (!acquire()) {
        SYS_syncLogMsg("Event Logger: busy, overwrite policy not changed\n");
        return;
    }
    overwrite_ = flag;
    updateLog();
    release();
}

int addEventToLogAtIndex(const char* text, int code)
{
    if (EventLoggerPtr == nullptr)
        return 0;
    return EventLoggerPtr->addLogEntry(0, static_cast<UINT16>(code), text);
}
