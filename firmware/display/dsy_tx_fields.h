// The display transform table: per view and waveform, how record coordinates
// map onto the screen. The display mapper area fills it with its defaults at init.
#pragma once

constexpr int DSY_TX_VIEWS = 9;
constexpr int DSY_TX_WAVEFORMS = 12;

struct DsyTxField {
    double xSize;     // pixels across
    double xScale;
    double ySize;     // pixels down
    double yScale;
    double xOffset;
    double yOffset;
};

extern DsyTxField DsyTxFields[DSY_TX_VIEWS][DSY_TX_WAVEFORMS];

// Every view and waveform: sizes 400 and 500, scales 1, offsets 0.
void dsyInitDsyTxFields();
