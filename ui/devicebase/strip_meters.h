#pragma once

// The meters of a list of microphone strips, as a device window and a property page drive
// them: packets and level blocks shown on the strips of their channels, the per-tick peak fall
// or level-block playback, the meters greyed with the switch, and the limiter lamps.

#include <span>

#include "settings/harbrook_device.h"
#include "ui/controls/mic_pre_strip.h"

using StripList = std::span<DialogMicPreStrip* const>;

// Bit 0 of the device's display flags: the device's window shows limiter lamps.
inline constexpr std::uint32_t kDisplayLimiterLamps = 0x1;

// Each strip whose channel is below the packet's channel count shows that channel's reading.
void showMeterPacketOnStrips(StripList strips, const MeterInfo& packet);
// Each strip of a channel below 32 starts playing that channel's level block.
void showLevelBlocksOnStrips(StripList strips, const ChannelStatusInfo& levels);
// One timer tick: the peaks fall (meter state 4) or the level blocks play (state 3).
void animateStrips(StripList strips, int meterState, int tickMs);
// The meter bars with their labels are enabled exactly when the switch is on.
void enableStripMeters(StripList strips, bool on);
// When the device's window shows limiter lamps: strip i's lamp by the limiter setting of the
// current source of mic-pre list i (hidden without one, lit while on and metering).
void applyLimiterLamps(const HarbrookDevice& device, StripList strips, bool meterOn);
