// Records of the vertical items of the acquisition list, as the vertical map layer
// writes them and the vertical system's receivers get them. Handshake records carry
// a change word that the release after each fetch clears.
#pragma once
#include <cstdint>

constexpr int32_t VERT_CHANNEL_ITEM = 0x400000;     // + channel 0-3
constexpr int32_t VERT_POSITIONS_ITEM = 0x400100;
constexpr int32_t VERT_PROBE_SETTINGS_ITEM = 0x400180;
constexpr int32_t VERT_UNITS_ITEM = 0x400280;
constexpr int32_t VERT_NOISE_POLICY_ITEM = 0x420002;

// Change-word bits of a channel record.
enum : uint32_t {
    VERT_CHG_GAIN_CODE = 1u << 0,
    VERT_CHG_BANDWIDTH = 1u << 1,
    VERT_CHG_COUPLING = 1u << 2,
    VERT_CHG_TERMINATION = 1u << 3,
    VERT_CHG_OFFSET_ATTEN = 1u << 4,
    VERT_CHG_GAIN_VALUES = 1u << 5,
    VERT_CHG_TABLE_FLAGS = 1u << 6,
};

// Setting codes in order: gain setting, bandwidth, coupling, termination.
struct VertChannelRecord {
    uint32_t changeWord;
    uint8_t codes[4];
    float externalAtten;   // times the wavelength multiplier
    float offset;
    float acqGain;
    float gain;
};
static_assert(sizeof(VertChannelRecord) == 24, "six words");

struct VertPositionsRecord {
    struct {
        float acqPosition;
        float position;
    } channel[4];
    uint32_t changeWord;   // bit n: channel n's pair
};
static_assert(sizeof(VertPositionsRecord) == 36, "nine words");

constexpr int VERT_UNITS_CHARS = 13;   // 12 and the terminator
struct VertUnitsRecord {
    char units[4][VERT_UNITS_CHARS];
    uint32_t changeWord;   // bit n: channel n's units
};
static_assert(sizeof(VertUnitsRecord) == 56, "four strings and the change word");

constexpr int VERT_PROBE_SETTINGS_CHARS = 128;   // 127 and the terminator
struct VertProbeSettingsRecord {
    char settings[4][VERT_PROBE_SETTINGS_CHARS];
};
