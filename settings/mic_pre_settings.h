#pragma once

// HBMicPreChanSettings: the settings of one microphone-preamplifier channel (list type MicPre,
// type name "mic_pre"), carried by message 18 (SetMicPreBusSettingsId). Setting 0 selects the
// channel's input source; each source has its own group of six consecutive settings (gain,
// phantom power, high-pass filter, status, attenuation, limiter):
//
//   group 0 "mic" ids 1-6, 1 "line" 7-12, 2 "headset" 13-18, 3 "gooseneck" 19-24,
//   4 "dante_mic" 25-30 (sources 4 to 7); ids 31-36 an unused group with names only;
//   id 37 the source-button enable.
//
// Besides the naming and text operations the class finds the setting ids that belong to a
// source, for the device windows and the configuration files.

#include <string>

#include "settings/settings_list.h"

// The source argument of the *ForSource helpers that stands for the list's current source
// (the current value of setting 0).
inline constexpr int kMicPreCurrentSource = 8;
// getSourceGroup of a setting that belongs to no source group.
inline constexpr int kMicPreNoSourceGroup = 8;

class HBMicPreChanSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingKey(int id) const override;
    std::wstring getSettingName(int id) const override;

    // Setting ids of a source's power, high-pass filter, attenuation and limiter settings.
    // `source` is an input-source value 0 to 7, or kMicPreCurrentSource for the current source;
    // sources 4 to 7 share the "dante_mic" group, and any value outside 1 to 7 gives the
    // "mic" group.
    int powerIdForSource(int source) const;
    int hpfIdForSource(int source) const;
    int attenuationIdForSource(int source) const;
    int limiterIdForSource(int source) const;
    // Setting id of the gain of the current source.
    int gainIdForCurrentSource() const;

    // The source group (0 to 4) of a setting the list holds; kMicPreNoSourceGroup for ids 0,
    // 31 and above, and for an id the list does not hold.
    int getSourceGroup(int id) const;
    // The XML element name of a source group ("mic" .. "dante_mic"); empty for any other group.
    static std::wstring getSourceGroupKey(int group);

    // "%d dB" of a gain value, reduced by gainOffset when powerOn is not 0.
    std::wstring formatGain(int value, int powerOn) const;

    // Subtracted from the gain texts while phantom power is on; 0 unless a model sets it.
    int gainOffset = 0;

private:
    // Setting id at `position` (1 gain .. 6 limiter) of the group of a source.
    int idForSource(int source, int position) const;
};
