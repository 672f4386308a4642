#include "waveform/ref_wfm_header.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
    // A header field by its type.
    void put(uint32_t v) { u32(v); }
    void put(int32_t v) { i32(v); }
    void put(int16_t v) { i16(v); }
    void put(double v) { f64(v); }
    void put(float v) { f32(v); }
    void put(const char (&units)[kRefUnitsChars + 1]) { text(units, kRefUnitsChars); }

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
    // A header field by its type.
    void get(uint32_t& v) { v = u32(); }
    void get(int32_t& v) { v = i32(); }
    void get(int16_t& v) { v = i16(); }
    void get(double& v) { v = f64(); }
    void get(float& v) { v = f32(); }
    void get(char (&units)[kRefUnitsChars + 1]) { text(units, kRefUnitsChars); }

private:
    const uint8_t* p;
};

// Every header field in file and binding order: the header's member and the
// argument array it is bound to.
template <typename F>
void forEachField(F&& f)
{
    f(&RefWfmHeader::acqType, &RefHeaderArgs::acqType);
    f(&RefWfmHeader::baseType, &RefHeaderArgs::baseType);
    f(&RefWfmHeader::trevanishCount, &RefHeaderArgs::trevanishCount);
    f(&RefWfmHeader::impDimCnt, &RefHeaderArgs::impDimCnt);
    f(&RefWfmHeader::horzPosition, &RefHeaderArgs::horzPosition);
    f(&RefWfmHeader::horzTDiv, &RefHeaderArgs::horzTDiv);
    f(&RefWfmHeader::trigPositionDelay, &RefHeaderArgs::trigPositionDelay);
    f(&RefWfmHeader::horzScale, &RefHeaderArgs::horzScale);
    f(&RefWfmHeader::horzUnits, &RefHeaderArgs::horzUnits);
    f(&RefWfmHeader::expDimCnt, &RefHeaderArgs::expDimCnt);
    f(&RefWfmHeader::preCharge, &RefHeaderArgs::preCharge);
    f(&RefWfmHeader::postCharge, &RefHeaderArgs::postCharge);
    f(&RefWfmHeader::recordLength, &RefHeaderArgs::recordLength);
    f(&RefWfmHeader::horzOffset, &RefHeaderArgs::horzOffset);
    f(&RefWfmHeader::vertDataFormat, &RefHeaderArgs::vertDataFormat);
    f(&RefWfmHeader::vertOffset, &RefHeaderArgs::vertOffset);
    f(&RefWfmHeader::vertPosition, &RefHeaderArgs::vertPosition);
    f(&RefWfmHeader::vertScale, &RefHeaderArgs::vertScale);
    f(&RefWfmHeader::vertStorageType, &RefHeaderArgs::vertStorageType);
    f(&RefWfmHeader::vertUnits, &RefHeaderArgs::vertUnits);
    f(&RefWfmHeader::acqVertOffset, &RefHeaderArgs::acqVertOffset);
    f(&RefWfmHeader::acqVertPosition, &RefHeaderArgs::acqVertPosition);
    f(&RefWfmHeader::acqVertScale, &RefHeaderArgs::acqVertScale);
}

void packHeader(Packer& w, const RefWfmHeader& h)
{
    forEachField([&](auto field, auto) { w.put(h.*field); });
}

RefWfmHeader unpackHeader(const uint8_t* bytes)
{
    Unpacker r(bytes);
    RefWfmHeader h;
    forEachField([&](auto field, auto) { r.get(h.*field); });
    return h;
}

template <typename T>
void storeField(T& to, const T& from)
{
    to = from;
}
void storeField(dbmsNString& to, const char (&from)[kRefUnitsChars + 1])
{
    to = dbmsNString{};
    to.fillWith(from);
}

template <typename T>
void loadField(T& to, const T& from)
{
    to = from;
}
void loadField(char (&to)[kRefUnitsChars + 1], const dbmsNString& from)
{
    const size_t n = static_cast<size_t>(std::clamp<int32_t>(from.numChars, 0, kRefUnitsChars));
    std::memcpy(to, from.chars, n);
    to[n] = '\0';
}

}  // namespace

RefHeaderArgs RefHeaderArgs::fromArgs(void** args, int first)
{
    RefHeaderArgs out{};
    void** a = args + first;
    forEachField([&](auto, auto array) {
        out.*array = static_cast<std::remove_reference_t<decltype(out.*array)>>(*a++);
    });
    return out;
}

void RefHeaderArgs::store(int32_t ref, const RefWfmHeader& h) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    forEachField([&](auto field, auto array) { storeField((this->*array)[ref], h.*field); });
}

RefWfmHeader RefHeaderArgs::load(int32_t ref) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    RefWfmHeader h;
    forEachField([&](auto field, auto array) { loadField(h.*field, (this->*array)[ref]); });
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
    uint32_t sum[2] = {};
    bool ok = fwriteCsumByte(bytes.data(), 1, bytes.size(), file, sum, 0) == bytes.size();
    uint8_t raw[8];
    uint64_t total = srCsumValue(sum);
    for (int i = 7; i >= 0; --i) {
        raw[i] = static_cast<uint8_t>(total);
        total >>= 8;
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
    uint32_t sum[2] = {};
    const bool read = freadCsumByte(bytes.data(), 1, bytes.size() - 8, file, sum, 0) == bytes.size() - 8 &&
                      std::fread(bytes.data() + bytes.size() - 8, 1, 8, file) == 8;
    std::fclose(file);
    if (!read || std::memcmp(bytes.data(), kMarker, sizeof kMarker) != 0)
        return -1;
    uint64_t stored = 0;
    for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        stored = (stored << 8) | bytes[i];
    if (stored != srCsumValue(sum))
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
