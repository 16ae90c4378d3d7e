#pragma once

// What the eight-strip windows (template 131 and the metered one) share: each strip's
// template ids and the routing of its notifications to the strip's parts.

#include <span>
#include <vector>

#include "res/dialogs/device_view_dialog.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/dialog_core.h"
#include "ui/models/control_table.h"

// Strip k's part of the data exchange; its group box becomes the gain slider's unit window
// (the frame the slider is aligned in). The attenuation ("Mute") box and the level meter only
// where the window has them.
void exchangeEightStrip(DataExchange& exchange, DialogMicPreStrip& strip, int k,
                        bool withAttenuation, int meterId = IDC_STATIC);

// Hides every template window of strip k, its frame included: a channel the device lacks.
void hideEightStrip(DialogCore& window, int k);

// Routes the notifications of strip k's template controls to its parts: the switch boxes
// commit, "+" and "–" step the gain, the slider scrolls it.
void routeEightStrip(DialogCore& window, DialogMicPreStrip& strip, int k, bool withAttenuation);

// The eight strips as one unit of a window's table: strip k's exchange (with meter
// `meterIds[k]` where given); strip k binds to mic-pre channel k while k is below the device's
// channel count, counted in `attached` and, with `metering` given, metered by that window; the
// others keep only their layout; a mic-pre change refreshes the strip of its channel.
ControlUnit eightStripUnit(std::span<DialogMicPreStrip, k8StripCount> strips, int layout,
                           bool withAttenuation, int& attached, DeviceBaseDlg* metering = nullptr,
                           std::span<const int> meterIds = {});
