// The acquisition executor's waveform records: the header template of a channel
// and the equivalent-time bin fill state of a waveform set. Pointers travel as
// 32-bit handles of the state machines' handle table, so both keep the board's
// 8-byte layout.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t ACQ_HEADER_UNCHANGED = 0;
constexpr uint32_t ACQ_HEADER_CHANGED = 1;
constexpr uint32_t ACQ_HEADER_USER_VIEW_WRITTEN = 2;

// One per channel.
struct AcqWfmHeaderTemplate {
    uint32_t headerChange;     // ACQ_HEADER_...
    uint32_t headerTemplate;   // handle of the channel's waveform header template, 0 none

    AcqWfmHeaderTemplate() = default;
    AcqWfmHeaderTemplate(uint32_t headerChange, uint32_t headerTemplate)
        : headerChange(headerChange), headerTemplate(headerTemplate)
    {
    }
    friend bool operator==(const AcqWfmHeaderTemplate&, const AcqWfmHeaderTemplate&) = default;
};
static_assert(offsetof(AcqWfmHeaderTemplate, headerTemplate) == 4 && sizeof(AcqWfmHeaderTemplate) == 8);

// Two words of equivalent-time bin state, as the waveform set reports and takes
// the bins filled; their meaning is the acquisition code's.
struct ETBinsFilledArray {
    uint32_t word[2];

    ETBinsFilledArray() = default;
    ETBinsFilledArray(uint32_t word0, uint32_t word1) : word{word0, word1} {}
    friend bool operator==(const ETBinsFilledArray&, const ETBinsFilledArray&) = default;
};
static_assert(sizeof(ETBinsFilledArray) == 8);
