#include "remote/commands/gpib_ship.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

uint32_t lastWfm_source = 0;

namespace {

constexpr uint32_t WFMDATAascii = 0x0094C004u;

std::mutex shipLock;
std::vector<GpibShipment>& sent()
{
    static auto* list = new std::vector<GpibShipment>();
    return *list;
}

std::string format(const GpibShipment& s, const std::vector<int16_t>& points)
{
    std::string text;
    char field[64];
    if (s.withHeader) {
        std::snprintf(field, sizeof field, ":WFMPRE:NR_PT %d;:CURVE ", s.lastPoint - s.firstPoint + 1);
        text += field;
    }
    const bool ascii = s.encoding == WFMDATAascii;
    if (!ascii) {   // a definite-length block: #<digits><bytes>
        const long bytes = static_cast<long>(s.lastPoint - s.firstPoint + 1) * s.byteCount;
        std::snprintf(field, sizeof field, "%ld", bytes > 0 ? bytes : 0);
        text += "#" + std::to_string(std::string(field).size()) + field;
    }
    for (int32_t i = s.firstPoint; i <= s.lastPoint; ++i) {
        const int16_t v = static_cast<size_t>(i - 1) < points.size() ? points[static_cast<size_t>(i - 1)] : 0;
        if (ascii) {
            std::snprintf(field, sizeof field, i == s.firstPoint ? "%d" : ",%d", v);
            text += field;
        } else {
            for (int b = s.byteCount - 1; b >= 0; --b)
                text += static_cast<char>(b >= 2 ? (v < 0 ? 0xFF : 0) : (v >> (8 * b)) & 0xFF);
        }
    }
    return text;
}

}  // namespace

int32_t gpibShipData(const WfmFacade* waveform, uint32_t encoding, int32_t byteCount, int32_t recordLength,
                     int32_t firstPoint, int32_t lastPoint, int16_t withHeader)
{
    if (waveform == nullptr)
        return -1;
    GpibShipment s;
    s.source = waveform->getSrSource();
    s.encoding = encoding;
    s.byteCount = std::clamp(byteCount, 1, 8);
    s.recordLength = recordLength;
    s.firstPoint = std::clamp(firstPoint, 1, std::max(recordLength, 1));
    s.lastPoint = std::clamp(lastPoint, s.firstPoint - 1, recordLength);
    s.withHeader = withHeader != 0;
    s.text = format(s, waveform->getSrPoints());
    std::lock_guard<std::mutex> guard(shipLock);
    lastWfm_source = s.source;
    sent().push_back(std::move(s));
    return 0;
}

std::vector<GpibShipment> gpibShipments()
{
    std::lock_guard<std::mutex> guard(shipLock);
    return sent();
}

void gpibShipClear()
{
    std::lock_guard<std::mutex> guard(shipLock);
    sent().clear();
}

// Shell: the transfers so far, one line each.
int gpibShipShow()
{
    for (const GpibShipment& s : gpibShipments())
        SYS_syncLogMsg("gpib: source %#x, %d points from %d, %d bytes\n", static_cast<_Vx_usr_arg_t>(s.source),
                       static_cast<_Vx_usr_arg_t>(s.lastPoint - s.firstPoint + 1),
                       static_cast<_Vx_usr_arg_t>(s.firstPoint), static_cast<_Vx_usr_arg_t>(s.text.size()));
    return static_cast<int>(gpibShipments().size());
}
SHELL_FUNC(gpibShipShow);
SHELL_VAR(lastWfm_source);
