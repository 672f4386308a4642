// Clearing, client conversions, readers in time order, the console dump and the
// C entry points of the event log.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "diagnostics/event_logger.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

const EveLogEvent kNoEntry{};

// "%d%b%y %X " of the local time; "******* " on the first day of 1970, when the
// clock had not been set.
void formatStamp(UINT32 stamp, char* out, size_t size)
{
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32] = "******* ";
    if (!(local.tm_year == 70 && local.tm_yday == 0) &&
        std::strftime(text, sizeof text, "%d%b%y %X ", &local) == 0)
        text[0] = '\0';
    std::snprintf(out, size, "%s", text);
}

}  // namespace

void errSysConvFunc(const EveLogEvent* event, char* text, int size)
{
    if (event == nullptr || text == nullptr || size <= 0)
        return;
    std::snprintf(text, static_cast<size_t>(size), "%.*s", EVENT_LOG_TEXT_BYTES, event->text);
}

void EventLogger::clearLocked()
{
    for (EveLogEvent& e : entries_)
        e = EveLogEvent{};
    count_ = nextIndex_ = 0;
    readCursor_ = readsLeft_ = 0;
    updateLog();
}

void EventLogger::clearLog()
{
    if (!acquire()) {
        SYS_syncLogMsg("Event Logger: busy, log not cleared\n");
        return;
    }
    clearLocked();
    release();
}

int EventLogger::registerWithLogger(UINT16 client, EveLogConversionFn conversion)
{
    if (client >= EVENT_LOG_CLIENTS)
        return 1;
    conversions_[client] = conversion;
    return 0;
}

int EventLogger::logEntryAsString(const EveLogEvent& event, char* text, int size) const
{
    if (text == nullptr || size <= 0)
        return 1;
    if (event.timeStamp == 0) {
        std::snprintf(text, static_cast<size_t>(size), "No entry exists.");
        return 1;
    }
    formatStamp(event.timeStamp, text, static_cast<size_t>(size));
    const int used = static_cast<int>(std::strlen(text));
    if (used + 1 >= size)
        return 0;
    const EveLogConversionFn conversion =
        conversions_[event.client < EVENT_LOG_CLIENTS ? event.client : 0];
    text[used] = '\0';
    if (conversion != nullptr)
        conversion(&event, text + used, size - used);
    return 0;
}

const EveLogEvent& EventLogger::logEntryAt(int position) const
{
    return position >= 0 && position < count_ ? entries_[position] : kNoEntry;
}

int EventLogger::findFirstEntry() const
{
    return count_ == EVENT_LOG_ENTRIES && nextIndex_ != EVENT_LOG_ENTRIES ? nextIndex_ : 0;
}

const EveLogEvent& EventLogger::firstLogEntry()
{
    if (count_ == 0)
        return kNoEntry;
    const int first = findFirstEntry();
    readCursor_ = first + 1;
    return entries_[first];
}

const EveLogEvent& EventLogger::nextLogEntry()
{
    if (readCursor_ > EVENT_LOG_ENTRIES - 1)
        readCursor_ = 0;
    const int at = readCursor_++;
    return at < count_ ? entries_[at] : kNoEntry;
}

int EventLogger::readFirst(EveLogEvent* out)
{
    readsLeft_ = count_;
    if (readsLeft_ == 0)
        return 1;
    *out = firstLogEntry();
    --readsLeft_;
    return 0;
}

int EventLogger::readNext(EveLogEvent* out)
{
    if (readsLeft_ <= 0)
        return 1;
    *out = nextLogEntry();
    --readsLeft_;
    return 0;
}

void EventLogger::dbgPrintLog() const
{
    std::printf("\nEvent Log:\n----------\n\n");
    std::printf("Number of entries are %d", count_);
    std::printf("\nNext writable record is position %d", nextIndex_);
    std::printf("\nOverwrite Policy is %d", overwrite_);
    std::printf("\n\n");
    for (int k = 0; k < EVENT_LOG_ENTRIES; ++k) {
        const EveLogEvent& e = entries_[k];
        char stamp[32];
        const std::time_t t = static_cast<std::time_t>(e.timeStamp);
        std::tm local{};
        localtime_r(&t, &local);
        if (std::strftime(stamp, sizeof stamp, "%d%b%y %X ", &local) == 0)
            stamp[0] = '\0';
        std::printf("%d %s %d %d   \t", k, stamp, e.client, e.code);
        for (char c : e.text)
            std::printf("%d-", static_cast<unsigned char>(c));
        std::printf("\n");
    }
    std::fflush(stdout);
}

int EveLogRegisterWithLogger(EventLogger* logger, UINT16 client, EveLogConversionFn conversion)
{
    return logger->registerWithLogger(client, conversion);
}

int EveLogAddEntry(EventLogger* logger, UINT16 client, UINT16 code, const char* text)
{
    return logger->addLogEntry(client, code, text);
}

void EveLogClearNvLog(EventLogger* logger) { logger->clearLog(); }

int EveLogNumberOfLogEntries(EventLogger* logger) { return logger->numberOfLogEntries(); }

void EveLogLogOverwrite(EventLogger* logger, UINT8 flag) { logger->logOverwrite(flag); }

int EveLogFirstLogEntry(EventLogger* logger, EveLogEvent* out) { return logger->readFirst(out); }

int EveLogNextLogEntry(EventLogger* logger, EveLogEvent* out) { return logger->readNext(out); }

int EveLogLogEntryAt(EventLogger* logger, int position, EveLogEvent* out)
{
    *out = logger->logEntryAt(position);
    return out->timeStamp != 0 ? 0 : 1;
}

int EveLogLogEntryAsString(EventLogger* logger, const EveLogEvent* event, char* text, int size)
{
    return logger->logEntryAsString(*event, text, size);
}

// Kernel shell: the log's header and every position.
void dbgPrintLog()
{
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->dbgPrintLog();
}

SHELL_FUNC(dbgPrintLog);
