#pragma once

// The simulated devices that `scripts/run.sh --simulated` starts (velmora_demo_network): two
// 611s, a 614, an 838 and a 717 to configure; a 657 and an 8553, whose windows show meters
// (Device > Audio Meter Enable) and which, with the 618, venue views take. The metering ones
// report the VU-meter capability, the venue-view ones the venue-view meter capability, so the
// program enables their meters.

#include <cstdint>

#include "peers/harbrook/simulated_replies.h"

struct SimulatedSetDevice {
    const wchar_t* name;
    const wchar_t* model;
    std::uint32_t capabilities;
};

// clang-format off
inline constexpr SimulatedSetDevice kSimulatedSet[] = {
    {L"Stage-611-A", L"611", 0},
    {L"Stage-611-B", L"611", 0},
    {L"Booth-614", L"614", 0},
    {L"Desk-838", L"838", 0},
    {L"Beltpack-717", L"717", 0},
    {L"Booth-657", L"657", kCapabilityVuMeter | kCapabilityVenueViewMeter},
    {L"Rack-8553", L"8553", kCapabilityVuMeter | kCapabilityVenueViewMeter},
    {L"Stage-618", L"618", kCapabilityVenueViewMeter},
};
// clang-format on
