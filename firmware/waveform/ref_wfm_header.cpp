#include "waveform/ref_wfm_header.h"

#include <algorithm>
#include <cstring>

#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr char kMarker[8] = {'M', 'V', 'L', 'R', 'E', 'F', '0', '1'};
constexpr uint32_t WFMref1 = 0x004A0004u;
constexpr uint32_t WFMref4 = 0x004AC004u;
constexpr int32_t kMaxPoints = 16000000;

// Big-endian field writer and reader over a byte buffer.
class Packer {
public:
    explicit Packer(std::vector<uint8_t>& out) : bytes(out) {}
    void u32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i16(int16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    void f64(double v)
    {
        uint64_t raw;
        std::memcpy(&raw, &v, sizeof raw);
        u32(static_cast<uint32_t>(raw >> 32));
        u32(static_cast<uint32_t>(raw));
    }
    void f32(float v)
    {
        uint32_t raw;
        std::memcpy(&raw, &v, sizeof raw);
        u32(raw);
    }
    void text(const char* s, size_t width)
    {
        const size_t n = std::min(std::strlen(s), width);
        bytes.insert(bytes.end(), s, s + n);
        bytes.insert(bytes.end(), width - n, 0);
    }

private:
    std::vector<uint8_t>& bytes;
};

class Unpacker {
public:
    explicit Unpacker(const uint8_t* in) : p(in) {}
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | *p++;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int16_t i16()
    {
        const uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
        p += 2;
        return static_cast<int16_t>(v);
    }
    double f64()
    {
        const uint64_t hi = u32();
        const uint64_t raw = (hi << 32) | u32();
        double v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
    float f32()
    {
        const uint32_t raw = u32();
        float v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
    void text(char* out, size_t width)
    {
        std::memcpy(out, p, width);
        out[width] = '\0';
        p += width;
    }

private:
    const uint8_t* p;
};

void packHeader(Packer& w, const RefWfmHeader& h)
{
    w.u32(h.acqType);
    w.u32(h.baseType);
    w.i32(h.trevanishCount);
    w.i32(h.impDimCnt);
    w.f64(h.horzPosition);
    w.f64(h.horzTDiv);
    w.f64(h.trigPositionDelay);
    w.f64(h.horzScale);
    w.text(h.horzUnits, kRefUnitsChars);
    w.i32(h.expDimCnt);
    w.i16(h.preCharge);
    w.i16(h.postCharge);
    w.i32(h.recordLength);
    w.f64(h.horzOffset);
    w.u32(h.vertDataFormat);
    w.f64(h.vertOffset);
    w.f64(h.vertPosition);
    w.f64(h.vertScale);
    w.u32(h.vertStorageType);
    w.text(h.vertUnits, kRefUnitsChars);
    w.f32(h.acqVertOffset);
    w.f32(h.acqVertPosition);
    w.f32(h.acqVertScale);
}

RefWfmHeader unpackHeader(const uint8_t* bytes)
{
    Unpacker r(bytes);
    RefWfmHeader h;
    h.acqType = r.u32();
    h.baseType = r.u32();
    h.trevanishCount = r.i32();
    h.impDimCnt = r.i32();
    h.horzPosition = r.f64();
    h.horzTDiv = r.f64();
    h.trigPositionDelay = r.f64();
    h.horzScale = r.f64();
    r.text(h.horzUnits, kRefUnitsChars);
    h.expDimCnt = r.i32();
    h.preCharge = r.i16();
    h.postCharge = r.i16();
    h.recordLength = r.i32();
    h.horzOffset = r.f64();
    h.vertDataFormat = r.u32();
    h.vertOffset = r.f64();
    h.vertPosition = r.f64();
    h.vertScale = r.f64();
    h.vertStorageType = r.u32();
    r.text(h.vertUnits, kRefUnitsChars);
    h.acqVertOffset = r.f32();
    h.acqVertPosition = r.f32();
    h.acqVertScale = r.f32();
    return h;
}

void copyUnits(char* to, const dbmsNString& from)
{
    const size_t n = static_cast<size_t>(std::clamp<int32_t>(from.numChars, 0, kRefUnitsChars));
    std::memcpy(to, from.chars, n);
    to[n] = '\0';
}

}  // namespace

RefHeaderArgs RefHeaderArgs::fromArgs(void** args, int first)
{
    void** a = args + first;
    return RefHeaderArgs{
        static_cast<uint32_t*>(a[0]),     static_cast<uint32_t*>(a[1]),    static_cast<int32_t*>(a[2]),
        static_cast<int32_t*>(a[3]),      static_cast<double*>(a[4]),      static_cast<double*>(a[5]),
        static_cast<double*>(a[6]),       static_cast<double*>(a[7]),      static_cast<dbmsNString*>(a[8]),
        static_cast<int32_t*>(a[9]),      static_cast<int16_t*>(a[10]),    static_cast<int16_t*>(a[11]),
        static_cast<int32_t*>(a[12]),     static_cast<double*>(a[13]),     static_cast<uint32_t*>(a[14]),
        static_cast<double*>(a[15]),      static_cast<double*>(a[16]),     static_cast<double*>(a[17]),
        static_cast<uint32_t*>(a[18]),    static_cast<dbmsNString*>(a[19]), static_cast<float*>(a[20]),
        static_cast<float*>(a[21]),       static_cast<float*>(a[22]),
    };
}

void RefHeaderArgs::store(int32_t ref, const RefWfmHeader& h) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    acqType[ref] = h.acqType;
    baseType[ref] = h.baseType;
    trevanishCount[ref] = h.trevanishCount;
    impDimCnt[ref] = h.impDimCnt;
    horzPosition[ref] = h.horzPosition;
    horzTDiv[ref] = h.horzTDiv;
    trigPositionDelay[ref] = h.trigPositionDelay;
    horzScale[ref] = h.horzScale;
    horzUnits[ref] = dbmsNString{};
    horzUnits[ref].fillWith(h.horzUnits);
    expDimCnt[ref] = h.expDimCnt;
    preCharge[ref] = h.preCharge;
    postCharge[ref] = h.postCharge;
    recordLength[ref] = h.recordLength;
    horzOffset[ref] = h.horzOffset;
    vertDataFormat[ref] = h.vertDataFormat;
    vertOffset[ref] = h.vertOffset;
    vertPosition[ref] = h.vertPosition;
    vertScale[ref] = h.vertScale;
    vertStorageType[ref] = h.vertStorageType;
    vertUnits[ref] = dbmsNString{};
    vertUnits[ref].fillWith(h.vertUnits);
    acqVertOffset[ref] = h.acqVertOffset;
    acqVertPosition[ref] = h.acqVertPosition;
    acqVertScale[ref] = h.acqVertScale;
}

RefWfmHeader RefHeaderArgs::load(int32_t ref) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    RefWfmHeader h;
    h.acqType = acqType[ref];
    h.baseType = baseType[ref];
    h.trevanishCount = trevanishCount[ref];
    h.impDimCnt = impDimCnt[ref];
    h.horzPosition = horzPosition[ref];
    h.horzTDiv = horzTDiv[ref];
    h.trigPositionDelay = trigPositionDelay[ref];
    h.horzScale = horzScale[ref];
    copyUnits(h.horzUnits, horzUnits[ref]);
    h.expDimCnt = expDimCnt[ref];
    h.preCharge = preCharge[ref];
    h.postCharge = postCharge[ref];
    h.recordLength = recordLength[ref];
    h.horzOffset = horzOffset[ref];
    h.vertDataFormat = vertDataFormat[ref];
    h.vertOffset = vertOffset[ref];
    h.vertPosition = vertPosition[ref];
    h.vertScale = vertScale[ref];
    h.vertStorageType = vertStorageType[ref];
    copyUnits(h.vertUnits, vertUnits[ref]);
    h.acqVertOffset = acqVertOffset[ref];
    h.acqVertPosition = acqVertPosition[ref];
    h.acqVertScale = acqVertScale[ref];
    return h;
}

RefWfmHeader srWfmPlaceholderHeader()
{
    RefWfmHeader h;
    h.acqType = 0x006C0004u;           // ACQrt
    h.baseType = 0x00AF0004u;          // BASEtime
    h.trevanishCount = 1;
    h.impDimCnt = 0;
    h.horzPosition = 50.0;
    h.horzTDiv = 0.0025;
    h.trigPositionDelay = 50.0;
    h.horzScale = 1e-05;
    std::strcpy(h.horzUnits, "s");
    h.expDimCnt = 1;
    h.preCharge = 16;
    h.postCharge = 16;
    h.recordLength = 500;
    h.horzOffset = 0.0;
    h.vertDataFormat = 0x00754004u;    // WFMexplicitInt16
    h.vertOffset = 0.0;
    h.vertPosition = 0.0;
    h.vertScale = 0.1;
    h.vertStorageType = 0x00764004u;   // WFMexplicitSample
    std::strcpy(h.vertUnits, "V");
    h.acqVertOffset = 0.0f;
    h.acqVertPosition = 0.0f;
    h.acqVertScale = 0.1f;
    return h;
}

int32_t srWfmWriteReferenceFile(const char* path, const RefWfmFileInfo& info, const RefWfmHeader& header,
                                const int16_t* points, int32_t count)
{
    std::vector<uint8_t> bytes(kMarker, kMarker + sizeof kMarker);
    Packer w(bytes);
    w.u32(info.source);
    for (uint32_t word : info.timeStamp)
        w.u32(word);
    w.i32(count);
    bytes.resize(kRefHeaderOffset, 0);   // reserved words and a blank label
    packHeader(w, header);
    SYS_ASSERT(bytes.size() == kRefHeaderOffset + kRefHeaderBytes);
    for (int32_t i = 0; i < count; ++i)
        w.i16(points[i]);
    FILE* file = vxfsFopen(path, "wb");
    if (file == nullptr)
        return -1;
    uint64_t sum = 0;
    bool ok = fwriteCsumByte(bytes.data(), 1, bytes.size(), file, &sum) == bytes.size();
    uint8_t raw[8];
    for (int i = 7; i >= 0; --i) {
        raw[i] = static_cast<uint8_t>(sum);
        sum >>= 8;
    }
    ok = ok && std::fwrite(raw, 1, sizeof raw, file) == sizeof raw;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        vxfsRemove(path);
        return -1;
    }
    return 0;
}

int32_t srWfmRecallReferenceHeader(RefWfmHeader* header, FILE* file)
{
    uint8_t bytes[kRefHeaderOffset + kRefHeaderBytes];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes ||
        std::memcmp(bytes, kMarker, sizeof kMarker) != 0)
        return -1;
    *header = unpackHeader(bytes + kRefHeaderOffset);
    return 0;
}

int32_t srWfmReadReferenceFile(const char* path, RefWfmFileInfo* info, RefWfmHeader* header,
                               std::vector<int16_t>* points)
{
    const long size = vxfsFileSize(path);
    constexpr long kFixed = kRefHeaderOffset + static_cast<long>(kRefHeaderBytes) + 8;
    if (size < kFixed || size > kFixed + 2L * kMaxPoints)
        return -1;
    FILE* file = vxfsFopen(path, "rb");
    if (file == nullptr)
        return -1;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint64_t sum = 0;
    const bool read = freadCsumByte(bytes.data(), 1, bytes.size() - 8, file, &sum) == bytes.size() - 8 &&
                      std::fread(bytes.data() + bytes.size() - 8, 1, 8, file) == 8;
    std::fclose(file);
    if (!read || std::memcmp(bytes.data(), kMarker, sizeof kMarker) != 0)
        return -1;
    uint64_t stored = 0;
    for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        stored = (stored << 8) | bytes[i];
    if (stored != sum)
        return -1;
    Unpacker r(bytes.data() + sizeof kMarker);
    RefWfmFileInfo fileInfo;
    fileInfo.source = r.u32();
    for (uint32_t& word : fileInfo.timeStamp)
        word = r.u32();
    fileInfo.points = r.i32();
    if (fileInfo.points < 0 || static_cast<long>(fileInfo.points) * 2 != size - kFixed)
        return -1;
    if (info != nullptr)
        *info = fileInfo;
    if (header != nullptr)
        *header = unpackHeader(bytes.data() + kRefHeaderOffset);
    if (points != nullptr) {
        points->resize(static_cast<size_t>(fileInfo.points));
        Unpacker p(bytes.data() + kRefHeaderOffset + kRefHeaderBytes);
        for (int16_t& v : *points)
            v = p.i16();
    }
    return 0;
}

int32_t saveRecallWfmSetDbParamsFromFile(const RefHeaderArgs& out, uint32_t* timeStamp, uint32_t source,
                                         const char* path)
{
    SYS_ASSERT(source >= WFMref1 && source <= WFMref4);
    RefWfmFileInfo info;
    RefWfmHeader header;
    if (srWfmReadReferenceFile(path, &info, &header, nullptr) != 0)
        return 1;
    const auto ref = static_cast<int32_t>((source - WFMref1) / (0x004A4004u - WFMref1));
    out.store(ref, header);
    if (timeStamp != nullptr)
        std::memcpy(timeStamp, info.timeStamp, sizeof info.timeStamp);
    return 0;
}

void saveRecallWfmSetDbParamsFromWfmHeader(const WfmFacade* waveform, const RefHeaderArgs& out, int32_t ref)
{
    SYS_ASSERT(waveform != nullptr);
    out.store(ref, waveform->getSrHeader());
}

int32_t saveWaveformToDisk(const WfmFacade* waveform, const char* path, uint32_t source, uint32_t /*format*/,
                           int32_t firstPoint, int32_t lastPoint)
{
    if (waveform == nullptr)
        return -1;
    const std::vector<int16_t>& all = waveform->getSrPoints();
    const int32_t total = static_cast<int32_t>(all.size());
    const int32_t first = std::clamp(firstPoint, 1, std::max(total, 1));
    const int32_t last = std::clamp(lastPoint, first - 1, total);
    const int32_t count = std::max(last - first + 1, 0);
    RefWfmHeader header = waveform->getSrHeader();
    header.recordLength = count;
    RefWfmFileInfo info;
    info.source = source;
    info.points = count;
    return srWfmWriteReferenceFile(path, info, header, count > 0 ? all.data() + first - 1 : nullptr, count);
}
