#include "diagnostics/event_logger.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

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

const EveLogEvent kEmptyEntry{};

}  // namespace

EventLogger::EventLogger(const char* directory) : path_(std::string(directory) + "EVENTLOG.DAT")
{
    if (!loadLog()) {
        for (EveLogEvent& e : entries_)
            e = EveLogEvent{};
        count_ = nextIndex_ = overwrite_ = 0;
        updateLog();
    }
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
    return true;
}

// No lock, as the logger is called from failing tasks that must not wait for
// a task that the failure has just suspended.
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

    FILE* f = vxfsFopen(path_.c_str(), "wb");
    if (f == nullptr) {
        SYS_syncLogMsg("Event Logger: could not open %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
        return;
    }
    bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        SYS_syncLogMsg("Event Logger: could not write to %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
}

int EventLogger::addLogEntry(UINT16 client, UINT16 code, const char* text)
{
    if (text == nullptr || (count_ == EVENT_LOG_ENTRIES && overwrite_ == 0))
        return 1;
    if (nextIndex_ >= EVENT_LOG_ENTRIES && overwrite_ != 0)
        nextIndex_ = 0;

    EveLogEvent& e = entries_[nextIndex_];
    e.timeStamp = static_cast<UINT32>(std::time(nullptr));
    e.client = client;
    e.code = code;
    std::strncpy(e.text, text, EVENT_LOG_TEXT_BYTES);

    ++nextIndex_;
    if (count_ < EVENT_LOG_ENTRIES)
        ++count_;
    updateLog();
    return 0;
}

void EventLogger::logOverwrite(UINT8 flag)
{
    overwrite_ = flag;
    updateLog();
}

const EveLogEvent& EventLogger::logEntryAt(int position) const
{
    return position >= 0 && position < count_ ? entries_[position] : kEmptyEntry;
}

int addEventToLogAtIndex(const char* text, int code)
{
    if (EventLoggerPtr == nullptr)
        return 0;
    return EventLoggerPtr->addLogEntry(0, static_cast<UINT16>(code), text);
}
