// Clearing, client conversions and the C entry points of the event log.
#include <cstdio>
#include <cstring>

#include "diagnostics/event_logger.h"

void EventLogger::clearLog()
{
    for (EveLogEvent& e : entries_)
        e = EveLogEvent{};
    count_ = nextIndex_ = 0;
    updateLog();
}

int EventLogger::registerWithLogger(UINT16 client, EveLogConversionFn conversion)
{
    if (client >= EVENT_LOG_CLIENTS)
        return 1;
    conversions_[client] = conversion;
    return 0;
}

void EventLogger::logEntryAsString(const EveLogEvent& event, char* text, int size) const
{
    if (size <= 0)
        return;
    if (event.client < EVENT_LOG_CLIENTS && conversions_[event.client] != nullptr) {
        conversions_[event.client](&event, text, size);
        return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%.*s", EVENT_LOG_TEXT_BYTES, event.text);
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

int EveLogFirstLogEntry(EventLogger* logger, EveLogEvent* out)
{
    logger->readCursor = 0;
    return EveLogNextLogEntry(logger, out);
}

int EveLogNextLogEntry(EventLogger* logger, EveLogEvent* out)
{
    if (logger->readCursor >= logger->numberOfLogEntries())
        return 1;
    *out = logger->logEntryAt(logger->readCursor++);
    return 0;
}

void EveLogLogEntryAsString(EventLogger* logger, const EveLogEvent* event, char* text, int size)
{
    logger->logEntryAsString(*event, text, size);
}
