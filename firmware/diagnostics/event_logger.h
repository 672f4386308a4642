// The event log of the real-time board: the last 75 noteworthy events, kept
// across power cycles in the file <directory>"EVENTLOG.DAT" and rewritten after
// every change.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "vxWorks.h"

constexpr int EVENT_LOG_ENTRIES = 75;
constexpr int EVENT_LOG_TEXT_BYTES = 80;
// How long a change waits for another task's change to the log. Failing tasks
// add entries, and the holder may be one that a failure has just suspended.
constexpr int EVENT_LOG_LOCK_WAIT_MS = 250;

struct EveLogEvent {
    UINT32 timeStamp = 0;   // seconds since 1970; 0 marks an empty entry
    UINT16 client = 0;      // 0 system, 1 remote commands, 2 diagnostics, 3 calibration
    UINT16 code = 0;        // chosen by the client
    char text[EVENT_LOG_TEXT_BYTES] = {};   // up to the first NUL, at most 80 bytes
};

// File layout, big-endian, 7 + 88 x count bytes:
//   0  u32  CRC-32 (polynomial 0x04C11DB7, MSB first, initial 0xFFFFFFFF, no final
//           inversion) of every byte after this field
//   4  u8   count of entries, 0..75
//   5  u8   next index: array position the next entry takes, 0..75
//   6  u8   overwrite flag: 0 refuse new entries when full, 1 overwrite the oldest
//   7  count entries in array order, 88 bytes each:
//        u32 time stamp, u16 client, u16 code, 80 text bytes (NUL padded)
// Turns a client's entry into readable text of at most size bytes (with the NUL),
// written from the start of text.
typedef void (*EveLogConversionFn)(const EveLogEvent* event, char* text, int size);
constexpr int EVENT_LOG_CLIENTS = 4;

// The default conversion: the stored text.
void errSysConvFunc(const EveLogEvent* event, char* text, int size);

class EventLogger {
public:
    // Loads the log; a missing file gives an empty log, a damaged one a log whose
    // only entry is "Clr Corrupt Log" (client 0, code 1), written at once.
    explicit EventLogger(const char* directory);
    EventLogger(const EventLogger&) = delete;
    EventLogger& operator=(const EventLogger&) = delete;

    // 0 when stored (and the file rewritten), 1 when refused: no text, the log is
    // full and overwriting is off, or another task's change did not end within
    // EVENT_LOG_LOCK_WAIT_MS (the entry then goes to the console log only).
    int addLogEntry(UINT16 client, UINT16 code, const char* text);
    // The same for an entry whose 80 bytes are a record of their own (zero bytes
    // inside it included), such as the diagnostics' entries: all 80 are stored.
    int addLogEntryBytes(UINT16 client, UINT16 code, const char* bytes);
    void logOverwrite(UINT8 flag);
    int numberOfLogEntries() const { return count_; }
    int nextIndex() const { return nextIndex_; }
    // Empties the log and rewrites the file.
    void clearLog();
    // 0 when registered, 1 for a client number out of range.
    int registerWithLogger(UINT16 client, EveLogConversionFn conversion);
    // The entry as text: its time ("%d%b%y %X ", "******* " on the first day of
    // 1970) and its client's conversion (client 0's for a client above 3); 0.
    // "No entry exists." and 1 for an empty entry.
    int logEntryAsString(const EveLogEvent& event, char* text, int size) const;
    // The entry at an array position below the count, else an empty entry.
    const EveLogEvent& logEntryAt(int position) const;
    // Reading in time order: the oldest entry (the empty entry for an empty log),
    // then each following one; a full log is read round and round.
    const EveLogEvent& firstLogEntry();
    const EveLogEvent& nextLogEntry();
    // Copies for the C readers: 0 with the first or next entry in time order, 1
    // once count entries have been read.
    int readFirst(EveLogEvent* out);
    int readNext(EveLogEvent* out);
    // Console dump of the header and all 75 positions.
    void dbgPrintLog() const;
    const std::string& path() const { return path_; }

private:
    int addEntry(UINT16 client, UINT16 code, const char* text, bool wholeRecord);
    void initLogInfo();
    bool loadLog();
    void clearLocked();
    void updateLog();
    bool writeFile(const char* name, const char* mode, const UINT8* bytes, size_t size,
                   bool sync);
    int findFirstEntry() const;
    bool acquire();
    void release();

    EveLogConversionFn conversions_[EVENT_LOG_CLIENTS] = {};
    std::string path_;
    std::string tempPath_;
    EveLogEvent entries_[EVENT_LOG_ENTRIES];
    int readCursor_ = 0;
    int readsLeft_ = 0;   // of the C readers, which end after count entries
    UINT8 count_ = 0;
    UINT8 nextIndex_ = 0;
    UINT8 overwrite_ = 0;

    std::mutex ownerLock_;
    std::condition_variable released_;
    std::thread::id owner_;   // the task changing the log, none when free
};

// The one event logger; null until the transaction manager's init creates it.
extern EventLogger* EventLoggerPtr;

// Adds a client-0 entry with the given code; 0 when added or when no logger
// exists yet, 1 when refused.
int addEventToLogAtIndex(const char* text, int code);

// C entry points for modules loaded beside the firmware. The first and next entry
// give 0 with the entry copied out in time order, 1 after count entries.
extern "C" {
int EveLogRegisterWithLogger(EventLogger* logger, UINT16 client, EveLogConversionFn conversion);
int EveLogAddEntry(EventLogger* logger, UINT16 client, UINT16 code, const char* text);
void EveLogClearNvLog(EventLogger* logger);
int EveLogNumberOfLogEntries(EventLogger* logger);
void EveLogLogOverwrite(EventLogger* logger, UINT8 flag);
int EveLogFirstLogEntry(EventLogger* logger, EveLogEvent* out);
int EveLogNextLogEntry(EventLogger* logger, EveLogEvent* out);
int EveLogLogEntryAt(EventLogger* logger, int position, EveLogEvent* out);
int EveLogLogEntryAsString(EventLogger* logger, const EveLogEvent* event, char* text, int size);
}
