#include "diagnostics/diag_rtl_hookups.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/cal_diag_db.h"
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
    char testKey[4] = {key[0], key[1], key[2], '\0'};
    int used;
    if (std::strcmp(testKey, "000") == 0) {
        used = std::snprintf(text, static_cast<size_t>(size), "%c Pu=%d T=%d \"", kind, count, temperature);
    } else {
        uint32_t s, a, t;
        const char* name = calDiagDBfindTestLevelKey(testKey, &s, &a, &t) ? calDiagDBtestName(s, a, t)
                                                                          : "Invalid TestId";
        used = std::snprintf(text, static_cast<size_t>(size), "%c Pu=%d T=%d TestId=%s\n %s: \"", kind, count,
                             temperature, testKey, name);
    }
    if (used < 0 || used >= size)
        return;
    std::snprintf(text + used, static_cast<size_t>(size - used), "%.*s\"", 73, event->text + 7);
}
