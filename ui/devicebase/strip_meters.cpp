/*
 * Drives the meters of a list of strips from the device's readings, the timer tick and the meter
 * switch. Packets and level blocks reach a strip through its own channel number, while limiter
 * lamps pair strips with mic-pre lists by position. The meter state passed to the tick decides
 * which of the two displays moves.
 */
#include "ui/devicebase/strip_meters.h"

#include "ui/devicewindow/meter_state.h"

void showMeterPacketOnStrips(StripList strips, const MeterInfo& packet) {
    for (DialogMicPreStrip* strip : strips) {
        const int channel = strip->channel();
        // With a count of 8, a strip on channel 8 keeps what it showed; the kMeterCount test still
        // holds when a packet claims more.
        if (channel < 0 || channel >= packet.count || channel >= kMeterCount) continue;
        strip->meter.showLevel(packet.level[channel], packet.peak[channel], packet.flags[channel]);
    }
}

void showLevelBlocksOnStrips(StripList strips, const ChannelStatusInfo& levels) {
    for (DialogMicPreStrip* strip : strips) {
        const int channel = strip->channel();
        if (channel < 0 || channel >= kMeterCount) continue;
        strip->meter.showLevelBlock(levels.channels[channel]);
    }
}

void animateStrips(StripList strips, int meterState, int tickMs) {
    for (DialogMicPreStrip* strip : strips) {
        // In states other than these two a tick changes nothing.
        if (meterState == MeterStateActive) {
            if (strip->meter.bar() != nullptr) strip->meter.bar()->decayPeak(tickMs);
        } else if (meterState == MeterStateOn) {
            strip->meter.stepLevelBlock(tickMs);
        }
    }
}

void enableStripMeters(StripList strips, bool on) {
    for (DialogMicPreStrip* strip : strips) {
        strip->meter.setState(on ? ControlState::Enabled : ControlState::Disabled);
    }
}

void applyLimiterLamps(const HarbrookDevice& device, StripList strips, bool meterOn) {
    if ((device.displayFlags.load() & kDisplayLimiterLamps) == 0) return;
    // Stops at the shorter of the two lists, so surplus strips keep their lamps unchanged.
    for (std::size_t i = 0; i < strips.size() && i < device.micPreLists.size(); ++i) {
        const auto* list = dynamic_cast<const HBMicPreChanSettings*>(device.micPreLists[i].get());
        if (list == nullptr) continue;
        const int limiter = list->limiterIdForSource(kMicPreCurrentSource);
        ControlState state = ControlState::Disabled;
        if (!list->hasSetting(limiter)) {
            state = ControlState::Hidden;
        } else if (list->getInt(limiter) == 1 && meterOn) {
            state = ControlState::Enabled;
        }
        strips[i]->meter.setLimiterState(state);
    }
}
