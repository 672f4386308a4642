// The event log of the real-time board: the last 75 noteworthy events, kept
// across power cycles in the file <directory>"EVENTLOG.DAT" and rewritten after
// every change. This is the part the platform relies on; decoders, readers in
// time order and the console dump belong to the full logger.
#pragma once
#include <string>

#include "vxWorks.h"

constexpr int EVENT_LOG_ENTRIES = 75;
constexpr int EVENT_LOG_TEXT_BYTES = 80;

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
// Turns a client's entry into readable text of at most size bytes (with the NUL).
typedef void (*EveLogConversionFn)(const EveLogEvent* event, char* text, int size);
constexpr int EVENT_LOG_CLIENTS = 4;

class EventLogger {
public:
    // Loads the log; a missing or damaged file gives an empty log, written at once.
    explicit EventLogger(const char* directory);
    EventLogger(const EventLogger&) = delete;
    EventLogger& operator=(const EventLogger&) = delete;

    // 0 when stored (and the file rewritten), 1 when refused: no text, or the log
    // is full and overwriting is off.
    int addLogEntry(UINT16 client, UINT16 code, const char* text);
    void logOverwrite(UINT8 flag);
    int numberOfLogEntries() const { return count_; }
    // Empties the log and rewrites the file.
    void clearLog();
    // 0 when registered, 1 for a client number out of range.
    int registerWithLogger(UINT16 client, EveLogConversionFn conversion);
    // The entry as text: the client's conversion, else the stored text.
    void logEntryAsString(const EveLogEvent& event, char* text, int size) const;
    // The entry at an array position below the count, else an empty entry.
    const EveLogEvent& logEntryAt(int position) const;
    const std::string& path() const { return path_; }

private:
    bool loadLog();
    void updateLog();

    std::string path_;
    EveLogEvent entries_[EVENT_LOG_ENTRIES];
    UINT8 count_ = 0;
    UINT8 nextIndex_ = 0;
    UINT8 overwrite_ = 0;
    EveLogConversionFn conversions_[EVENT_LOG_CLIENTS] = {};
public:
    int readCursor = 0;   // of EveLogFirstLogEntry / EveLogNextLogEntry
};

// The one event logger; null until the transaction manager's init creates it.
extern EventLogger* EventLoggerPtr;

// Adds a client-0 entry with the given code; 0 when added or when no logger
// exists yet, 1 when refused.
int addEventToLogAtIndex(const char* text, int code);

// C entry points for modules loaded beside the firmware. The first and next entry
// give 0 with the entry copied out, 1 past the last entry.
extern "C" {
int EveLogRegisterWithLogger(EventLogger* logger, UINT16 client, EveLogConversionFn conversion);
int EveLogAddEntry(EventLogger* logger, UINT16 client, UINT16 code, const char* text);
void EveLogClearNvLog(EventLogger* logger);
int EveLogFirstLogEntry(EventLogger* logger, EveLogEvent* out);
int EveLogNextLogEntry(EventLogger* logger, EveLogEvent* out);
void EveLogLogEntryAsString(EventLogger* logger, const EveLogEvent* event, char* text, int size);
}
