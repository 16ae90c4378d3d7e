#pragma once

// Which settings list a vendor message carries.

#include "settings/setting_record.h"

// The list type of a message id's settings (SettingsListType::NoList for a message that
// carries none, and for any value outside 0 to 41).
SettingsListType settingsListForMessage(int messageId);

// Whether a list type has one list per channel or bus (mic-pre, input channel, output bus,
// TEDS microphone, TEDS information): its payloads start with one index byte.
bool isPerChannelListType(SettingsListType type);

// Whether a list type belongs to an audio engine (engine, engine group, engine channel): its
// payloads start with three index bytes.
bool isEngineListType(SettingsListType type);
