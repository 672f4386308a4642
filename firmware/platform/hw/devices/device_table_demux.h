// The digitizer demultiplexers (device DEMUX): bus-mapped registers whose rows,
// addresses and fields are shared with the simulated board (acqboard_demux_regs.h).
#pragma once
#include <array>
#include <cstdint>

#include "acqboard_demux_regs.h"
#include "platform/hw/rax_types.h"

enum DemuxRegisterIndex : uint16_t {
#define DEMUX_ENUM(name, ...) DEMUX_##name,
    ACQBOARD_DEMUX_REGISTERS(DEMUX_ENUM)
#undef DEMUX_ENUM
    DEMUX_REGISTER_QTY
};

constexpr int DEMUX_SHADOW_QTY = 6;

extern const RaxDevice DEMUX;
extern const std::array<RaxRegister, DEMUX_REGISTER_QTY> DEMUXRegisters;

inline const RaxRegister* demuxRegister(DemuxRegisterIndex index) { return &DEMUXRegisters[index]; }
