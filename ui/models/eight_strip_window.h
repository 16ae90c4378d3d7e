#pragma once

// What the eight-strip windows (template 131 and the metered one) share: each strip's
// template ids and the routing of its notifications to the strip's parts.

#include "res/dialogs/device_view_dialog.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/framework/dialog_core.h"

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
