/*
 * Gives a window with eight microphone strips its wiring, one strip index k at a time. Control ids
 * come from k, the exchange ties a strip's parts to those ids, and the routing sends the same ids'
 * notifications to the parts. eightStripUnit packs exchange, binding and refresh into three
 * callbacks; binding stores the number of attached strips in the caller's variable, which refresh
 * reads later.
 */
#include "ui/models/eight_strip_window.h"

#include <QWidget>
#include <algorithm>

#include "ui/models/flat_window.h"

namespace {

// Most ids are a base plus k, so strip 3's power box is k8StripPower + 3; the gain text ids are
// looked up in a table instead. Without attenuation that switch keeps the default id of
// MicPreStripIds.
MicPreStripIds eightStripIds(int k, bool withAttenuation, int meterId) {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = k8StripPower + k;
    ids.switches[DialogMicPreStrip::Filter] = k8StripFilter + k;
    if (withAttenuation) ids.switches[DialogMicPreStrip::Attenuation] = k8StripAttenuation + k;
    ids.gain = k8StripSlider + k;
    ids.gainText = k8StripGainText[k];
    ids.gainUp = k8StripGainUp + k;
    ids.gainDown = k8StripGainDown + k;
    ids.meter = meterId;
    return ids;
}

}  // namespace

void exchangeEightStrip(DataExchange& exchange, DialogMicPreStrip& strip, int k,
                        bool withAttenuation, int meterId) {
    strip.exchange(exchange, eightStripIds(k, withAttenuation, meterId));
    strip.gainSlider.exchangeLabel(exchange, IDC_STATIC, k8StripGroup + k);
}

void hideEightStrip(DialogCore& window, int k) {
    for (const int id :
         {k8StripGroup + k, k8StripPower + k, k8StripFilter + k, k8StripAttenuation + k,
          k8StripSlider + k, k8StripGainText[k], k8StripGainUp + k, k8StripGainDown + k}) {
        // A control the window does not have yields null and is skipped, so one id list serves
        // windows with and without the attenuation box.
        if (QWidget* control = window.item(id)) control->hide();
    }
}

void routeEightStrip(DialogCore& window, DialogMicPreStrip& strip, int k, bool withAttenuation) {
    // The handlers keep this pointer after the function returns, so the strip must outlive the
    // window's use of them.
    DialogMicPreStrip* part = &strip;
    window.setCommandHandler(k8StripPower + k, [part] {
        part->switches[DialogMicPreStrip::Power].check.commitUserChange();
    });
    window.setCommandHandler(k8StripFilter + k, [part] {
        part->switches[DialogMicPreStrip::Filter].check.commitUserChange();
    });
    if (withAttenuation) {
        window.setCommandHandler(k8StripAttenuation + k, [part] {
            part->switches[DialogMicPreStrip::Attenuation].check.commitUserChange();
        });
    }
    window.setCommandHandler(k8StripGainUp + k, [part] { part->gainStepUp(); });
    window.setCommandHandler(k8StripGainDown + k, [part] { part->gainStepDown(); });
    window.setScrollHandler(k8StripSlider + k, [part](int code, int position) {
        part->onSliderScroll(code, position);
    });
}

// The callbacks hold views of the strips and meter ids and a reference to `attached`, not copies,
// so the caller's storage must outlive the unit.
ControlUnit eightStripUnit(std::span<DialogMicPreStrip, k8StripCount> strips, int layout,
                           bool withAttenuation, int& attached, DeviceBaseDlg* metering,
                           std::span<const int> meterIds) {
    return {[strips, withAttenuation, meterIds](DataExchange& exchange) {
                for (int k = 0; k < k8StripCount; ++k) {
                    const auto at = static_cast<std::size_t>(k);
                    // A strip past the end of `meterIds` gets IDC_STATIC; with the default empty
                    // span that is the case for all eight.
                    exchangeEightStrip(exchange, strips[at], k, withAttenuation,
                                       at < meterIds.size() ? meterIds[at] : IDC_STATIC);
                }
            },
            [strips, layout, &attached, metering](HBBaseDlg* owner, HarbrookDevice* device) {
                // With a four-channel device strips 0 to 3 are tried and 4 to 7 only get their
                // layout; a twelve-channel device is cut to eight.
                const int channels = std::min(device->getMicPreChannelCount(), k8StripCount);
                // Starts from zero so that binding again does not add to the earlier count.
                attached = 0;
                for (int k = 0; k < k8StripCount; ++k) {
                    DialogMicPreStrip& strip = strips[static_cast<std::size_t>(k)];
                    if (k < channels && attachStrip(strip, owner, device, k, k, layout)) {
                        if (metering != nullptr) metering->addStrip(&strip);
                        ++attached;
                    } else {
                        strip.applyLayout(owner, k, layout);
                    }
                }
            },
            [strips, &attached](SettingsListType category, const SettingsKey& key) {
                // With four strips attached, a change of channel 5 or of a negative channel is
                // ignored, which also keeps the index inside the span.
                if (category == SettingsListType::MicPre && key.channel >= 0 &&
                    key.channel < attached) {
                    strips[static_cast<std::size_t>(key.channel)].refresh();
                }
            }};
}
