#include "diagnostics/diag_rtl_hookups.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"

void diag1RegisterWithEventLogger()
{
    SYS_ASSERT(EventLoggerPtr != nullptr);
    int status = EventLoggerPtr->registerWithLogger(DIAG_EVENT_LOG_CLIENT, &diag1_ErrLog_decFunc);
    SYS_ASSERT(status == 0);
}

void diag1_ErrLog_decFunc(const EveLogEvent* event, char* text, int size)
{
    if (size <= 0)
        return;
    text[0] = '\0';
    const auto* raw = reinterpret_cast<const unsigned char*>(event->text);
    const char kind = static_cast<char>(raw[2]);
    const int count = (raw[0] << 8) | raw[1];
    const int temperature = static_cast<signed char>(raw[3]);
    const char* key = event->text + 4;
    if (std::memchr(key, '\0', 3) != nullptr)
        return;
    int used;
    if (std::strncmp(key, "000", 3) == 0)
        used = std::snprintf(text, static_cast<size_t>(size), "%c Pu=%d T=%d \"", kind, count, temperature);
    else
        // No test tree is known yet to name the test by its key.
        used = std::snprintf(text, static_cast<size_t>(size), "%c Pu=%d T=%d TestId=%.3s\n %s: \"", kind,
                             count, temperature, key, "Invalid TestId");
    if (used < 0 || used >= size)
        return;
    std::snprintf(text + used, static_cast<size_t>(size - used), "%.*s\"", 73, event->text + 7);
}
