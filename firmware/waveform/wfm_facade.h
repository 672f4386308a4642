// The waveform facade through which firmware code reaches a waveform set, here in
// the least form the platform needs: the reference point of explicit dimension 0 of
// record 0, which is the waveform's vertical position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "waveform/ref_wfm_header.h"

// Data types of a waveform: a sample vector, a waveform-database pixel map.
constexpr int32_t WFMDATA_VECTOR = 2;
constexpr int32_t WFMDATA_PIXMAP = 5;

// Equivalent time's new-bins array: a count and one byte per bin, set when the
// bin was filled by the current acquisition.
struct WfmETBins {
    int32_t numBins = 0;
    uint8_t* binsFilled = nullptr;
};

class WfmFacade {
public:
    double getExplicitDimensionReferencePoint() const { return verticalReference; }
    void setExplicitDimensionReferencePoint(double value) { verticalReference = value; }

private:
    double verticalReference = 0.0;

    // ---- Curve storage: the one block holding the curve buffers of the set, which
    // the set owns no more than its caller lends it (see wfm_curve_storage.h).
public:
    virtual ~WfmFacade() = default;
    virtual void* getCurveBufferStartPtr() const { return curveStorage; }
    virtual void* getCurveBufferEndPtr() const { return static_cast<char*>(curveStorage) + curveStorageBytes; }
    virtual void dataDump() const;
    void setCurveStorage(void* start, unsigned bytes)
    {
        curveStorage = start;
        curveStorageBytes = start ? bytes : 0;
    }

private:
    void* curveStorage = nullptr;
    unsigned curveStorageBytes = 0;

    // ---- Reference header, source, slot and points of a set that the waveform
    // save/recall code builds itself (a received curve, a recalled file, a
    // placeholder reference).
public:
    void setSrHeader(const RefWfmHeader& header) { srHeader = header; }
    const RefWfmHeader& getSrHeader() const { return srHeader; }
    void setSrSource(uint32_t source) { srSource = source; }
    uint32_t getSrSource() const { return srSource; }
    void setSrSlot(int32_t slot) { srSlot = slot; }
    int32_t getSrSlot() const { return srSlot; }
    void setSrPoints(std::vector<int16_t> points) { srPoints = std::move(points); }
    const std::vector<int16_t>& getSrPoints() const { return srPoints; }

    // A reference's record: static (no longer live), the slot its data came from,
    // and whether it still holds a preview.
    bool isStaticSet() const { return staticSet; }
    void makeStatic() { staticSet = true; }
    int32_t sourceSlotId() const { return sourceSlot; }
    void setSourceSlotId(int32_t slot) { sourceSlot = slot; }
    bool isPreviewed() const { return previewed; }
    void setPreviewed(bool p) { previewed = p; }

private:
    RefWfmHeader srHeader;
    uint32_t srSource = 0;
    int32_t srSlot = 0;
    std::vector<int16_t> srPoints;
    bool staticSet = false;
    int32_t sourceSlot = 0;
    bool previewed = false;

    // ---- Waveform set: its waveforms (one, or one per frame of a fast-frame set),
    // each with a data type and a curve buffer inside the one block the set's owner
    // lends it, and the slot the set belongs to. A duplicate has the same waveforms
    // and no buffers; the owner of a duplicate attaches its own block.
public:
    struct WaveformRecord {
        int32_t dataType = 0;   // 0 and 1: kinds that keep no curve
        uint32_t curveBytes = 0;
        void* curveBuffer = nullptr;
        bool holdsData = false;   // the buffer holds samples
    };
    void addWaveform(int32_t dataType, uint32_t curveBytes) { waveforms.push_back({dataType, curveBytes}); }
    int waveformCount() const { return static_cast<int>(waveforms.size()); }
    const WaveformRecord& waveformRecord(int k) const { return waveforms[static_cast<std::size_t>(k)]; }
    void setHoldsData(int k, bool holds) { waveforms[static_cast<std::size_t>(k)].holdsData = holds; }
    int32_t slotId() const { return slotID; }
    void setSlotId(int32_t id) { slotID = id; }
    // A new set of the same kind and layout; the caller owns it.
    virtual WfmFacade* duplicateHeader() const;
    uint32_t curveBytesTotal() const;
    // Lays the curve buffers out one after the other in the block; one that does not
    // fit in the block's bytes gets none.
    void layOutCurveBuffers(void* block, uint32_t bytes);
    void markAllCurvesEmpty();

private:
    std::vector<WaveformRecord> waveforms;
    int32_t slotID = 0;

    // ---- Dimension scales: explicit dimension 0 is the vertical axis of a record
    // (units per sample code); implicit dimension 0 is time, implicit dimension 1 the
    // vertical axis of a waveform-database map.
public:
    static constexpr int kDimensions = 2;
    double getExplicitDimensionScale(int dim, int /*wfm*/) const { return explicitScale[dimIndex(dim)]; }
    void setExplicitDimensionScale(double value, int dim, int /*wfm*/) { explicitScale[dimIndex(dim)] = value; }
    double getImplicitDimensionScale(int dim, int /*wfm*/) const { return implicitScale[dimIndex(dim)]; }
    void setImplicitDimensionScale(double value, int dim, int /*wfm*/) { implicitScale[dimIndex(dim)] = value; }

private:
    static int dimIndex(int dim) { return dim == 1 ? 1 : 0; }
    double explicitScale[kDimensions] = {1.0, 1.0};
    double implicitScale[kDimensions] = {1.0, 1.0};

    // ---- Frame time stamps: whole Greenwich seconds and the fraction of a second
    // per frame (record of the set); a frame never stamped has a NaN fraction.
public:
    void setTimeStampGmtSeconds(int32_t seconds, int frame, int /*dim*/) { stampOf(frame).gmtSec = seconds; }
    void setTimeStampFractionalSeconds(double fraction, int frame, int /*dim*/) { stampOf(frame).fracSec = fraction; }
    int32_t getTimeStampGmtSeconds(int frame, int /*dim*/) const
    {
        return frame >= 0 && static_cast<std::size_t>(frame) < frameStamps.size() ? frameStamps[static_cast<std::size_t>(frame)].gmtSec : 0;
    }
    double getTimeStampFractionalSeconds(int frame, int /*dim*/) const
    {
        return frame >= 0 && static_cast<std::size_t>(frame) < frameStamps.size()
                   ? frameStamps[static_cast<std::size_t>(frame)].fracSec
                   : std::numeric_limits<double>::quiet_NaN();
    }

private:
    struct FrameStamp {
        int32_t gmtSec = 0;
        double fracSec = std::numeric_limits<double>::quiet_NaN();
    };
    FrameStamp& stampOf(int frame)
    {
        const std::size_t k = frame > 0 ? static_cast<std::size_t>(frame) : 0;
        if (k >= frameStamps.size())
            frameStamps.resize(k + 1);
        return frameStamps[k];
    }
    std::vector<FrameStamp> frameStamps;

    // ---- Stamps and views of an acquired set: which acquisition and which settings
    // transaction produced the data, how many acquisitions were accumulated into it,
    // and the user view and scaling it is shown with.
public:
    struct UserView {
        double horizScale = 0.0;      // seconds per division
        double horizPosition = 0.0;   // seconds
        double vertScale = 1.0;       // units per division
        double vertPosition = 0.0;    // divisions
        friend bool operator==(const UserView&, const UserView&) = default;
    };
    struct Scaling {
        double xIncrement = 0.0;   // seconds per sample
        double yScale = 1.0;       // units per count
        friend bool operator==(const Scaling&, const Scaling&) = default;
    };
    uint64_t transactionId() const { return transactionStamp; }
    void setTransactionId(uint64_t id) { transactionStamp = id; }
    uint64_t acquisitionCounter() const { return acquisitionStamp; }
    void setAcquisitionCounter(uint64_t count) { acquisitionStamp = count; }
    uint32_t accumulatedCount() const { return accumulated; }
    void setAccumulatedCount(uint32_t count) { accumulated = count; }
    const UserView& userView() const { return view; }
    void setUserView(const UserView& v) { view = v; }
    const Scaling& scaling() const { return scale; }
    void setScaling(const Scaling& s) { scale = s; }

private:
    uint64_t transactionStamp = 0;
    uint64_t acquisitionStamp = 0;
    uint32_t accumulated = 0;
    UserView view;
    Scaling scale;
    // ---- Acquisition state: the curve state word (WfmCurveStateFlags), how many
    // acquisitions were accumulated and how many the accumulation aims at, the sweep
    // mode, and the frames a segmented acquisition actually acquired. The
    // accumulated count is the one accumulatedCount() reads.
public:
    // Per curve (frame of the set).
    uint32_t getCurveState(int curve = 0, int /*wfm*/ = 0) const
    {
        return curve >= 0 && static_cast<std::size_t>(curve) < curveStates.size() ? curveStates[static_cast<std::size_t>(curve)] : 0;
    }
    void setCurveState(uint32_t word, int curve = 0, int /*wfm*/ = 0) { perCurve(curveStates, curve, 0u) = word; }
    int getSweepMode() const { return sweepMode; }
    void setSweepMode(int mode) { sweepMode = mode; }
    uint32_t getAccumulatedWfmCnt(int /*wfm*/ = 0) const { return accumulated; }
    void setAccumulatedWfmCnt(uint32_t count, int /*wfm*/ = 0) { accumulated = count; }
    uint32_t getTargetAccumulationCnt(int /*wfm*/ = 0) const { return targetAccumulation; }
    void setTargetAccumulationCnt(uint32_t count, int /*wfm*/ = 0) { targetAccumulation = count; }
    int32_t getNumberOfAcquiredTrevanishs() const { return acquiredFrames; }
    void setNumberOfAcquiredTrevanishs(int32_t frames) { acquiredFrames = frames; }

    // Equivalent time's new-bins array (null until created).
    void createETBinsArray(int32_t bins)
    {
        etBinsStore.assign(bins > 0 ? static_cast<std::size_t>(bins) : 0, 0);
        etBinsCreated = true;
    }
    void removeETBinsArray()
    {
        etBinsStore.clear();
        etBins = WfmETBins{};
        etBinsCreated = false;
    }
    // The pointer is taken afresh each time, so a copied set points at its own bins.
    WfmETBins* getETBinsFilled()
    {
        if (!etBinsCreated)
            return nullptr;
        etBins.numBins = static_cast<int32_t>(etBinsStore.size());
        etBins.binsFilled = etBinsStore.data();
        return &etBins;
    }

private:
    template <typename T>
    static T& perCurve(std::vector<T>& values, int curve, T initial)
    {
        const std::size_t k = curve > 0 ? static_cast<std::size_t>(curve) : 0;
        if (k >= values.size())
            values.resize(k + 1, initial);
        return values[k];
    }
    std::vector<uint32_t> curveStates;
    int sweepMode = 0;
    uint32_t targetAccumulation = 0;
    int32_t acquiredFrames = 0;
    std::vector<uint8_t> etBinsStore;
    WfmETBins etBins;
    bool etBinsCreated = false;
    // ---- Curves of an acquired set: per curve (frame) the trigger-to-first-sample
    // offset in samples; the curve data layout (a pre-charge lead-in, then the
    // record proper, then post-charge); the kind of set (vector, segmented frames,
    // waveform-database pixel map) and the live persistence of a pixel map.
public:
    double getTToffset(int curve = 0, int /*wfm*/ = 0) const
    {
        return curve >= 0 && static_cast<std::size_t>(curve) < ttOffsets.size() ? ttOffsets[static_cast<std::size_t>(curve)] : 0.0;
    }
    void setTToffset(double offset, int curve = 0, int /*wfm*/ = 0) { perCurve(ttOffsets, curve, 0.0) = offset; }
    uint32_t getCurvePreChargeOffsetInBytes() const { return preChargeBytes; }
    void setCurvePreChargeOffsetInBytes(uint32_t bytes) { preChargeBytes = bytes; }
    uint32_t getCurveDataOffsetInBytes() const { return dataOffsetBytes; }
    void setCurveDataOffsetInBytes(uint32_t bytes) { dataOffsetBytes = bytes; }
    uint32_t getPostChargeStartOffsetInBytes() const { return postChargeStartBytes; }
    void setPostChargeStartOffsetInBytes(uint32_t bytes) { postChargeStartBytes = bytes; }
    void setPostChargeStopAndExtraMemInBytes(uint32_t stop, uint32_t extra)
    {
        postChargeStopBytes = stop;
        extraMemBytes = extra;
    }
    // Bytes of one curve: the first waveform's buffer, or the whole storage of a set
    // that lists none.
    uint32_t getCurveBufferSizeInBytes() const
    {
        return waveforms.empty() ? curveStorageBytes : waveforms.front().curveBytes;
    }
    // Points of the record proper: implicit dimension 0's size.
    int32_t getRecordLength() const { return implicitSize; }

    enum class SetType { YTvector, Trevanish, ZizIrPixMap };
    SetType getWaveformSetType() const { return setType; }
    void makeWaveformSetTypeYTvector() { setType = SetType::YTvector; }
    void makeWaveformSetTypeZizIrPixMap() { setType = SetType::ZizIrPixMap; }
    void makeWaveformSetTypeTrevanish(int32_t frames)
    {
        setType = SetType::Trevanish;
        setNumberOfTrevanishs(frames, 0);
    }
    int32_t getNumberOfTrevanishs() const { return trevanishFrames; }
    void setNumberOfTrevanishs(int32_t frames, int /*wfm*/) { trevanishFrames = frames; }
    bool isLivePersistent() const { return livePersistent; }
    void setLivePersistent(bool persistent) { livePersistent = persistent; }

private:
    std::vector<double> ttOffsets;
    uint32_t preChargeBytes = 0;
    uint32_t dataOffsetBytes = 0;
    uint32_t postChargeStartBytes = 0;
    uint32_t postChargeStopBytes = 0;
    uint32_t extraMemBytes = 0;
    SetType setType = SetType::YTvector;
    int32_t trevanishFrames = 1;
    bool livePersistent = false;

    // ---- Header fields the acquisition's header templates set: the vertical
    // (explicit) dimension's storage, format, resolution and special values, the
    // record's base type, the time (implicit) dimension's size and reference point,
    // and the data spacing.
public:
    void createSingleWfmList(int32_t dataType, uint32_t curveBytes)
    {
        waveforms.clear();
        addWaveform(dataType, curveBytes);
    }
    int32_t getExplicitDimensionStorageType(int /*dim*/, int /*wfm*/) const { return explicitStorageType; }
    void setExplicitDimensionStorageType(int32_t type, int /*dim*/, int /*wfm*/) { explicitStorageType = type; }
    int32_t getExplicitDimensionFormat(int /*dim*/, int /*wfm*/) const { return explicitFormat; }
    void setExplicitDimensionFormat(int32_t format, int /*dim*/, int /*wfm*/) { explicitFormat = format; }
    double getExplicitDimensionResolution(int /*dim*/, int /*wfm*/) const { return explicitResolution; }
    void setExplicitDimensionResolution(double value, int /*dim*/, int /*wfm*/) { explicitResolution = value; }
    double getExplicitDimensionOffset(int /*dim*/, int /*wfm*/) const { return explicitOffset; }
    void setExplicitDimensionOffset(double value, int /*dim*/, int /*wfm*/) { explicitOffset = value; }
    int32_t getNullValue() const { return nullValue; }
    void setNullValue(int32_t value) { nullValue = value; }
    int32_t getOverRangeValue() const { return overRangeValue; }
    void setOverRangeValue(int32_t value) { overRangeValue = value; }
    int32_t getUnderRangeValue() const { return underRangeValue; }
    void setUnderRangeValue(int32_t value) { underRangeValue = value; }
    int32_t getBaseType() const { return baseType; }
    void setBaseType(int32_t type) { baseType = type; }
    int32_t getImplicitDimensionSize(int /*dim*/, int /*wfm*/) const { return implicitSize; }
    void setImplicitDimensionSize(int32_t points, int /*dim*/, int /*wfm*/) { implicitSize = points; }
    double getImplicitDimensionReferencePoint(int /*dim*/, int /*wfm*/) const { return implicitReference; }
    void setImplicitDimensionReferencePoint(double value, int /*dim*/, int /*wfm*/) { implicitReference = value; }
    double getDataSpacing() const { return dataSpacing; }
    void setDataSpacing(double spacing) { dataSpacing = spacing; }
    uint64_t getTransactionStamp() const { return transactionStamp; }
    void setTransactionStamp(uint64_t stamp) { transactionStamp = stamp; }
    uint64_t getAcquisitionCounter() const { return acquisitionStamp; }

private:
    int32_t explicitStorageType = 0;
    int32_t explicitFormat = 0;
    double explicitResolution = 0.0;
    double explicitOffset = 0.0;
    int32_t nullValue = -32768;
    int32_t overRangeValue = 32767;
    int32_t underRangeValue = -32767;
    int32_t baseType = 0;
    int32_t implicitSize = 0;
    double implicitReference = 0.0;
    double dataSpacing = 1.0;
    // ---- Timebase header fields: the time axis (implicit dimension 0) as the
    // timebase writes it into the acquisition's local headers, the user view of the
    // time axis, the horizontal reference and trigger delay, and the record's sizes.
public:
    double getImplicitDimensionOffset(int /*dim*/, int /*wfm*/) const { return tbImplicitOffset; }
    void setImplicitDimensionOffset(double value, int /*dim*/, int /*wfm*/) { tbImplicitOffset = value; }
    const char* getImplicitDimensionUnits(int /*dim*/, int /*wfm*/) const { return tbImplicitUnits; }
    void setImplicitDimensionUnits(const char* units, int /*dim*/, int /*wfm*/) { copyUnits(tbImplicitUnits, units); }
    double getImplicitDimensionMinExtent(int /*dim*/, int /*wfm*/) const { return tbMinExtent; }
    void setImplicitDimensionMinExtent(double value, int /*dim*/, int /*wfm*/) { tbMinExtent = value; }
    double getImplicitDimensionMaxExtent(int /*dim*/, int /*wfm*/) const { return tbMaxExtent; }
    void setImplicitDimensionMaxExtent(double value, int /*dim*/, int /*wfm*/) { tbMaxExtent = value; }
    double getImplicitDimensionResolution(int /*dim*/, int /*wfm*/) const { return tbResolution; }
    void setImplicitDimensionResolution(double value, int /*dim*/, int /*wfm*/) { tbResolution = value; }
    double getImplicitDimensionUserViewScale(int /*dim*/, int /*wfm*/) const { return tbViewScale; }
    void setImplicitDimensionUserViewScale(double value, int /*dim*/, int /*wfm*/) { tbViewScale = value; }
    double getImplicitDimensionUserViewOffset(int /*dim*/, int /*wfm*/) const { return tbViewOffset; }
    void setImplicitDimensionUserViewOffset(double value, int /*dim*/, int /*wfm*/) { tbViewOffset = value; }
    const char* getImplicitDimensionUserViewUnits(int /*dim*/, int /*wfm*/) const { return tbViewUnits; }
    void setImplicitDimensionUserViewUnits(const char* units, int /*dim*/, int /*wfm*/) { copyUnits(tbViewUnits, units); }
    int32_t getImplicitDimensionUserViewPointDensity(int /*dim*/, int /*wfm*/) const { return tbViewDensity; }
    void setImplicitDimensionUserViewPointDensity(int32_t value, int /*dim*/, int /*wfm*/) { tbViewDensity = value; }
    double getHorizontalReference() const { return tbHorizRef; }
    void setHorizontalReference(double percent) { tbHorizRef = percent; }
    double getTriggerDelay() const { return tbTriggerDelay; }
    void setTriggerDelay(double seconds) { tbTriggerDelay = seconds; }
    // The record's layout in 16-bit points: extra lead-in bytes, then pre-charge,
    // record and post-charge points, then extra bytes after them.
    struct WfmSizes {
        int32_t format = 0;
        int32_t preCharge = 0;
        int32_t recordLength = 0;
        int32_t postCharge = 0;
        uint32_t extraAfter = 0;
        uint32_t extraBefore = 0;
    };
    const WfmSizes& getWfmSizes() const { return tbSizes; }
    void setWfmSizesAndOffsets(int32_t format, int32_t pre, int32_t length, int32_t post, uint32_t extraAfter,
                               uint32_t extraBefore)
    {
        tbSizes = WfmSizes{format, pre, length, post, extraAfter, extraBefore};
        const uint32_t point = sizeof(int16_t);
        implicitSize = length;
        preChargeBytes = extraBefore;
        dataOffsetBytes = extraBefore + static_cast<uint32_t>(pre) * point;
        postChargeStartBytes = dataOffsetBytes + static_cast<uint32_t>(length) * point;
        const uint32_t curve = postChargeStartBytes + static_cast<uint32_t>(post) * point + extraAfter;
        if (waveforms.empty())
            addWaveform(WFMDATA_VECTOR, curve);
        else
            waveforms.front().curveBytes = curve;
    }

private:
    static constexpr std::size_t kUnitsRoom = 20;
    static void copyUnits(char (&to)[kUnitsRoom], const char* from)
    {
        std::size_t n = 0;
        for (; from && n + 1 < kUnitsRoom && from[n] != '\0'; ++n)
            to[n] = from[n];
        to[n] = '\0';
    }
    double tbImplicitOffset = 0.0;
    char tbImplicitUnits[kUnitsRoom] = "s";
    double tbMinExtent = 0.0;
    double tbMaxExtent = 0.0;
    double tbResolution = 0.0;
    double tbViewScale = 0.0;
    double tbViewOffset = 0.0;
    char tbViewUnits[kUnitsRoom] = "s";
    int32_t tbViewDensity = 1;
    double tbHorizRef = 50.0;
    double tbTriggerDelay = 0.0;
    WfmSizes tbSizes;

    // ---- Fast-raster pixmap headers: the display format and buffer sizes of a
    // pixmap set, and the vertical axis's user view (scale, point density).
public:
    int32_t getPixMapDisplayFormat() const { return pixDisplayFormat; }
    void setPixMapDisplayFormat(int32_t format) { pixDisplayFormat = format; }
    struct PixMapBufferSizes {
        int32_t dataType = 0;
        int32_t rows = 0;
        int32_t columns = 0;
        int32_t frames = 0;
    };
    const PixMapBufferSizes& getPixMapBufferSizeValues() const { return pixSizes; }
    // The map's curve is rows x columns samples of the format (0 INT16, 1 INT32,
    // 2 UINT32, 3 UINT64, 4 FP32, 5 FP64), without pre- or post-charge.
    void setPixMapBufferSizeValues(int32_t dataType, int32_t rows, int32_t columns, int32_t frames)
    {
        static constexpr uint32_t kSampleBytes[] = {2, 4, 4, 8, 4, 8};
        pixSizes = PixMapBufferSizes{dataType, rows, columns, frames};
        if (dataType < 0 || dataType > 5 || rows < 0 || columns < 0)
            return;
        const uint32_t bytes = static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns) *
                               kSampleBytes[dataType];
        preChargeBytes = 0;
        dataOffsetBytes = 0;
        postChargeStartBytes = bytes;
        if (waveforms.empty())
            addWaveform(WFMDATA_PIXMAP, bytes);
        else
            waveforms.front().curveBytes = bytes;
    }
    double getExplicitDimensionUserViewScale(int /*dim*/, int /*wfm*/) const { return pixExplicitViewScale; }
    void setExplicitDimensionUserViewScale(double value, int /*dim*/, int /*wfm*/) { pixExplicitViewScale = value; }
    int32_t getExplicitDimensionUserViewPointDensity(int /*dim*/, int /*wfm*/) const { return pixExplicitViewDensity; }
    void setExplicitDimensionUserViewPointDensity(int32_t value, int /*dim*/, int /*wfm*/)
    {
        pixExplicitViewDensity = value;
    }
    // The set's waveforms become pixel maps, keeping their buffer sizes.
    void makePixMapWaveforms()
    {
        setType = SetType::ZizIrPixMap;
        for (WaveformRecord& w : waveforms)
            w.dataType = WFMDATA_PIXMAP;
    }

private:
    int32_t pixDisplayFormat = 0;
    PixMapBufferSizes pixSizes;
    double pixExplicitViewScale = 1.0;
    int32_t pixExplicitViewDensity = 1;
};

// A new pixmap set shaped after a vector header (null when out of memory); the
// caller owns it.
inline WfmFacade* createPixMapWaveformFromYTvector(const WfmFacade* yt)
{
    WfmFacade* pix = yt->duplicateHeader();
    if (pix != nullptr)
        pix->makePixMapWaveforms();
    return pix;
}
