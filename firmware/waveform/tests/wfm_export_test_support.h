// Waveforms to export, with the reference header and file information a save
// builds for them, and a settings view answering the frame range and label.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/isdb_facade.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/wfm_facade.h"

namespace exporttest {

constexpr uint32_t kFrameStart = 0x019F8054;   // saveRecallWfm_dataFrameStart
constexpr uint32_t kFrameStop = 0x019FC0D4;    // saveRecallWfm_dataFrameStop

// Settings the save reads: the longs set here, the label for every text, and the
// defaults for everything else.
class SettingsView : public IsdbFacade {
public:
    SettingsView() : IsdbFacade(nullptr, ISDB_DIRTY_ACCESS_WORD) {}
    double getDouble(uint32_t, dbErrorBehavior, double dflt) override { return dflt; }
    float getFloat(uint32_t, dbErrorBehavior, float dflt) override { return dflt; }
    uint32_t getEnum(uint32_t, dbErrorBehavior, uint32_t dflt) override { return dflt; }
    int16_t getShort(uint32_t, dbErrorBehavior, int16_t dflt) override { return dflt; }
    int32_t getLong(uint32_t id, dbErrorBehavior, int32_t dflt) override
    {
        auto it = longs.find(id);
        return it == longs.end() ? dflt : it->second;
    }
    double getDoubleAt(uint32_t, uint32_t, dbErrorBehavior, double dflt) override { return dflt; }
    float getFloatAt(uint32_t, uint32_t, dbErrorBehavior, float dflt) override { return dflt; }
    uint32_t getEnumAt(uint32_t, uint32_t, dbErrorBehavior, uint32_t dflt) override { return dflt; }
    int16_t getShortAt(uint32_t, uint32_t, dbErrorBehavior, int16_t dflt) override { return dflt; }
    int32_t getLongAt(uint32_t id, uint32_t, dbErrorBehavior b, int32_t dflt) override { return getLong(id, b, dflt); }
    void getStringAt(uint32_t, uint32_t, char* buf, uint32_t maxBytes, dbErrorBehavior, const char*) override
    {
        std::strncpy(buf, label.c_str(), maxBytes);
        if (maxBytes > 0)
            buf[maxBytes - 1] = '\0';
    }
    std::map<uint32_t, int32_t> longs;
    std::string label;
};

// A waveform with its curve storage and the records a save builds for it.
struct Wave {
    std::unique_ptr<WfmFacade> set;
    std::vector<uint8_t> storage;
    referenceWaveformHeader header{};
    wfmStaticFileHdrInfo info{};

    // The records from the set as it is now.
    void build(const char* label)
    {
        // The records a save builds.
        srWfmBuildFileInfoStruct(&info, set.get(), 0);
        saveWfmBuildFileReferenceHdr(&header, set.get());
        std::memset(info.label, 0, sizeof info.label);
        std::strncpy(info.label, label, sizeof info.label);
    }
};

// A vector waveform of points samples (16 pre- and post-charge points around them)
// in format; sample i of frame f is value(i, f) stored as that format. Sample
// interval 1 ms with the trigger at sample trigger, scale 0.5 and offset 0.25.
template <typename T>
Wave vectorWave(ExpFormatType format, uint32_t points, uint32_t frames, int32_t trigger, T (*value)(uint32_t, uint32_t))
{
    Wave w;
    w.set.reset(frames > 0 ? new WfmFacade(frames) : new WfmFacade(WFMDATA_VECTOR, 1));
    const uint32_t curves = frames > 0 ? frames : 1;
    uint32_t total = 0;
    for (uint32_t c = 0; c < curves; ++c) {
        w.set->setWaveformSizeAndOffsets(format, 16, points, 16, 0, 0, c, 0);
        total += w.set->getEndOfCurveBufferOffsetInBytes(c, 0);
    }
    w.storage.assign(total, 0xA5);
    uint8_t* at = w.storage.data();
    for (uint32_t c = 0; c < curves; ++c) {
        const uint32_t size = w.set->getEndOfCurveBufferOffsetInBytes(c, 0);
        w.set->setBegOfCurveStorage(at, c, 0);
        w.set->setEndOfCurveStorage(at + size, c, 0);
        uint8_t* data = at + w.set->getCurveDataOffsetInBytes(c, 0);
        for (uint32_t i = 0; i < points; ++i) {
            const T v = value(i, c);
            std::memcpy(data + i * sizeof(T), &v, sizeof(T));
        }
        at += size;
    }
    if (frames > 0)
        w.set->setNumberOfAcquiredTrevanishs(frames, 0);
    w.set->setImplicitDimensionScale(1e-3, 0, 0);
    w.set->setImplicitDimensionOffset(-trigger * 1e-3, 0, 0);
    w.set->setImplicitDimensionUnits("s", 0, 0);
    w.set->setExplicitDimensionScale(0.5, 0, 0);
    w.set->setExplicitDimensionOffset(0.25, 0, 0);
    w.set->setExplicitDimensionUnits("V", 0, 0);
    w.set->setAccumulatedWfmCnt(1, 0);
    w.set->setTTOffset(0.25, 0, 0);
    return w;
}

// A fast-raster pixel map of columns x rows 64-bit counts in storage order;
// count(h, v) = 1000 * h + v.
inline Wave zvhWave(uint32_t columns, uint32_t rows, ExpStorageType order)
{
    Wave w;
    w.set.reset(new WfmFacade(WFMDATA_ZIZIR, 2));
    w.set->setPixMapBufferSizeValues(EXPLICIT_UINT64, rows, columns, 0);
    w.set->setExplicitDimensionStorageType(order, 0, 0);
    w.storage.assign(static_cast<size_t>(columns) * rows * 8, 0);
    for (uint32_t h = 0; h < columns; ++h)
        for (uint32_t v = 0; v < rows; ++v) {
            const uint64_t count = 1000ull * h + v;
            const size_t index = order == EXPLICIT_ROW_ORDER ? h + static_cast<size_t>(v) * columns
                                                             : v + static_cast<size_t>(h) * rows;
            std::memcpy(w.storage.data() + 8 * index, &count, 8);
        }
    w.set->setBegOfCurveStorage(w.storage.data(), 0, 0);
    w.set->setEndOfCurveStorage(w.storage.data() + w.storage.size(), 0, 0);
    w.set->setImplicitDimensionScale(2e-6, 0, 0);
    w.set->setImplicitDimensionOffset(-4e-6, 0, 0);
    w.set->setImplicitDimensionScale(0.125, 1, 0);
    w.set->setImplicitDimensionOffset(-1.0, 1, 0);
    w.set->setAccumulatedWfmCnt(1, 0);
    return w;
}

}   // namespace exporttest
