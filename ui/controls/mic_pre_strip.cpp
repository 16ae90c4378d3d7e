/*
 * Connects one preamp channel's dialog controls to its settings list. exchange() ties the controls
 * to template widgets, attach() binds them to settings by the layout flags, and refresh() carries
 * list changes to the controls and rebinds them when the selected source differs from lastSource_.
 * Slider drags and step buttons meet in commitGain(), which commits through the gain control the
 * flags choose and then shows the list's gain. During a drag, draggedIndex_ holds the option
 * reached but not yet stored. exchange() has to run before attach(), since the meter is attached
 * only when it has a bar.
 */
#include "ui/controls/mic_pre_strip.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <utility>
#include <vector>

#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"

namespace {

int checkBit(int which) {
    // Each switch owns a group of four flag bits, hence the shift by 4: for Attenuation (2), 0x10
    // << 8 is 0x1000.
    return kStripPowerCheck << (4 * which);
}

int comboBit(int which) {
    return kStripPowerCombo << (4 * which);
}

bool isCombo(DataExchange& exchange, int id) {
    // qobject_cast accepts null, so an id without a widget counts as not being a combo box.
    return qobject_cast<QComboBox*>(exchange.window().item(id)) != nullptr;
}

}  // namespace

// --- Binding -----------------------------------------------------------------------------------

int DialogMicPreStrip::switchId(int which, int source) const {
    // With no list the id is -1 and hasSetting() is false, so the control is attached as Hidden.
    if (list_ == nullptr) return -1;
    switch (which) {
        case Power:
            return list_->powerIdForSource(source);
        case Filter:
            return list_->hpfIdForSource(source);
        case Attenuation:
            return list_->attenuationIdForSource(source);
        default:
            return list_->limiterIdForSource(source);
    }
}

int DialogMicPreStrip::gainId() const {
    return list_ != nullptr ? list_->gainIdForCurrentSource() : -1;
}

bool DialogMicPreStrip::hasSetting(int id) const {
    return list_ != nullptr && list_->hasSetting(id);
}

ControlState DialogMicPreStrip::presentState(int id) const {
    return hasSetting(id) ? ControlState::Enabled : ControlState::Hidden;
}

bool DialogMicPreStrip::switchUsesCombo(int which) const {
    return (flags_ & comboBit(which)) != 0;
}

DialogControl* DialogMicPreStrip::gainControl() {
    // If several gain flags are set, the slider wins over the combo box and the combo box over the
    // radio buttons. Callers have to handle null.
    if ((flags_ & kStripGainSlider) != 0) return &gainSlider;
    if ((flags_ & kStripGainCombo) != 0) return &gainCombo;
    if ((flags_ & kStripGainRadio) != 0) return &gainRadio;
    return nullptr;
}

void DialogMicPreStrip::bindPart(int part, bool skipPerSource) {
    const SettingsKey key{-1, -1, channel_};
    constexpr SettingsListType type = SettingsListType::MicPre;
    if (part == 0) {
        sourceCombo.attach(owner_, device_, type, kSourceSettingId, presentState(kSourceSettingId),
                           key);
    } else if (part <= 4) {
        const int which = part - 1;
        SwitchControls& controls = switches[static_cast<std::size_t>(which)];
        // The flags decide which of the pair is attached, while exchange() decides by the widget's
        // type. Flags and template must therefore agree, or the bound control is not the one with
        // the window.
        const auto bindSwitch = [&](DialogCheckBox& check, DialogComboBox& combo, int id) {
            if (switchUsesCombo(which)) {
                combo.attach(owner_, device_, type, id, presentState(id), key);
            } else {
                check.attachWithCaptionMode(owner_, device_, type, 0, id, presentState(id), key);
            }
        };
        bindSwitch(controls.check, controls.combo, switchId(which, kMicPreCurrentSource));
        // These ids depend on the fixed source value i, not on the selected source, so a source
        // change can leave their bindings alone.
        if (!skipPerSource) {
            for (std::size_t i = 0; i < 8; ++i) {
                bindSwitch(controls.perSourceChecks[i], controls.perSourceCombos[i],
                           switchId(which, static_cast<int>(i)));
            }
        }
    } else if (part == 5) {
        sourceEnableCombo.attach(owner_, device_, type, kSourceEnableSettingId,
                                 presentState(kSourceSettingId), key);
    } else if (DialogControl* gain = gainControl()) {
        gain->attach(owner_, device_, type, gainId(), presentState(gainId()), key);
    }
}

void DialogMicPreStrip::exchange(DataExchange& exchange, const MicPreStripIds& ids) {
    if (ids.source != IDC_STATIC) sourceCombo.exchange(exchange, ids.source);
    if (ids.sourceEnable != IDC_STATIC) sourceEnableCombo.exchange(exchange, ids.sourceEnable);
    // A switch is a combo box or a check box by its template control.
    const auto exchangeSwitch = [&](DialogCheckBox& check, DialogComboBox& combo, int id) {
        if (id == IDC_STATIC) return;
        if (isCombo(exchange, id)) {
            combo.exchange(exchange, id);
        } else {
            check.exchange(exchange, id);
        }
    };
    for (std::size_t w = 0; w < switches.size(); ++w) {
        SwitchControls& controls = switches[w];
        exchangeSwitch(controls.check, controls.combo, ids.switches[w]);
        for (std::size_t i = 0; i < 8; ++i) {
            exchangeSwitch(controls.perSourceChecks[i], controls.perSourceCombos[i],
                           ids.perSource[w][i]);
        }
    }
    if (ids.gain != IDC_STATIC) {
        if (isCombo(exchange, ids.gain)) {
            gainCombo.exchange(exchange, ids.gain);
        } else if (qobject_cast<QAbstractSlider*>(exchange.window().item(ids.gain)) != nullptr) {
            gainSlider.exchange(exchange, ids.gain);
            gainSlider.exchangeScaleLabels(exchange, ids.sliderMaximum, ids.sliderCentre,
                                           ids.sliderMinimum);
        }
    }
    if (ids.gainText != IDC_STATIC) scrollGain.exchange(exchange, ids.gainText);
    // The step buttons are wired as a pair; with just one of the ids given, neither is.
    if (ids.gainUp != IDC_STATIC && ids.gainDown != IDC_STATIC) {
        scrollGain.exchangeButtons(exchange, ids.gainUp, ids.gainDown);
    }
    std::vector<int> radios;
    // Unused slots are dropped, so ids in slots 0 and 2 become entries 0 and 1 of the group.
    for (const int id : ids.gainRadios) {
        if (id != IDC_STATIC) radios.push_back(id);
    }
    if (!radios.empty()) gainRadio.exchangeButtons(exchange, radios);
    if (ids.meter != IDC_STATIC) {
        meter.exchange(exchange, ids.meter);
        meter.exchangeParts(exchange, ids.lamp, ids.lampLabel,
                            {IDC_STATIC, IDC_STATIC, IDC_STATIC});
    }
}

void DialogMicPreStrip::attach(HBBaseDlg* owner, HarbrookDevice* device, HBMicPreChanSettings* list,
                               int channel, int layoutFlags) {
    list_ = list;
    owner_ = owner;
    device_ = device;
    channel_ = channel;
    flags_ = layoutFlags;
    // Recorded here so that the first refresh() does not take the initial source for a change. 8
    // lies outside the source values 0 to 7 and stands for no list.
    lastSource_ = list_ != nullptr ? list_->getInt(kSourceSettingId) : 8;
    for (int part = 0; part <= 6; ++part) {
        bindPart(part, false);
    }
    if (meter.bar() != nullptr) meter.attachUnbound(owner, device, ControlState::Enabled);
    if ((flags_ & kStripGainSlider) != 0) setUpSlider();
}

// --- The gain slider -----------------------------------------------------------------------------

void DialogMicPreStrip::setUpSlider() {
    scrollGain.attachUnbound(owner_, device_, presentState(gainId()));
    if (list_ != nullptr) {
        const int id = gainId();
        const int count = list_->getOptionCount(id);
        // The first and last options serve as the ends of the range, which relies on the list
        // giving its options in ascending order.
        gainSlider.setRange(list_->getOptionValue(id, 0), list_->getOptionValue(id, count - 1));
    }
    placeSlider();
    scrollGain.valueText = gainText();
}

// Qt repaints the moved thumb itself: one move to the value's position is enough.
void DialogMicPreStrip::placeSlider() {
    if (list_ == nullptr) return;
    gainSlider.setPosition(list_->getInt(gainId()));
}

// A drag shows the gain it reaches (the slider and the gain text) without storing it; its end
// stores and sends it, so the change replaces the value the device has.
void DialogMicPreStrip::onSliderScroll(int code, int position) {
    if (code < ScrollCode::LineUp || code > ScrollCode::ThumbTrack || list_ == nullptr) return;
    const int id = gainId();
    if (code != ScrollCode::ThumbTrack) {
        // The drag is cleared before the commit, so changePending() is already false while the
        // commit updates the window. If no other option was reached, the thumb just goes back to
        // the list's gain.
        const std::optional<int> dragged = std::exchange(draggedIndex_, std::nullopt);
        if (dragged) {
            commitGain(*dragged);
        } else {
            placeSlider();
        }
        return;
    }
    const int low = gainSlider.minimum();
    const int high = gainSlider.maximum();
    const int shownIndex = draggedIndex_.value_or(list_->getOptionIndex(id));
    const int shownValue =
        draggedIndex_ ? list_->getOptionValue(id, *draggedIndex_) : list_->getInt(id);
    // Scroll positions run against the gain, so position and value add up to low + high. In a
    // range of 0 to 30, a gain of 10 sits at position 20.
    const int valuePosition = low + high - shownValue;
    if (position == valuePosition) return;
    const int target = low + high - position;
    const int count = list_->getOptionCount(id);
    int reached = shownIndex;
    if (position < valuePosition) {  // toward the top: louder
        // Picks the highest option at or below the target. With options 0, 10, 20, 30 and 10
        // shown, position 6 gives target 24 and reaches 20.
        for (int i = 0; i < count; ++i) {
            if (list_->getOptionValue(id, i) <= target && i > reached) reached = i;
        }
    } else {
        // Downward, an option counts only once the thumb is level with it or past it. From 10,
        // position 27 gives target 3, so 10 stays; position 30 gives target 0 and reaches 0.
        for (int i = count - 1; i >= 0; --i) {
            if (list_->getOptionValue(id, i) >= target && i < reached) reached = i;
        }
    }
    if (reached == shownIndex) return;
    draggedIndex_ = reached;
    // The slider's window keeps the position dragged to; the gain text shows its value.
    if (owner_ != nullptr) owner_->updateData(true);
    // Set between the two updateData calls: the first takes in what the window's fields hold, so
    // the second can write them back with just the gain text changed.
    scrollGain.valueText = gainText(list_->getOptionValue(id, reached));
    if (owner_ != nullptr) owner_->updateData(false);
}

void DialogMicPreStrip::commitGain(int index) {
    // The commit comes first because the text and the thumb are then read from the list, and so
    // show the gain it holds rather than the one asked for.
    if (DialogControl* gain = gainControl()) gain->setValueAndCommit(index);
    scrollGain.valueText = gainText();
    if ((flags_ & kStripGainSlider) != 0) placeSlider();
    if (owner_ != nullptr) owner_->updateData(false);
}

void DialogMicPreStrip::stepGain(int step) {
    if (list_ == nullptr || !hasSetting(gainId())) return;
    const int index = list_->getOptionIndex(gainId()) + step;
    // A step past either end is dropped without wrapping: with 4 options, index 3 plus 1 is 4 and
    // nothing is committed.
    if (index >= 0 && index < list_->getOptionCount(gainId())) commitGain(index);
}

void DialogMicPreStrip::gainStepUp() {
    stepGain(1);
}

void DialogMicPreStrip::gainStepDown() {
    stepGain(-1);
}

std::wstring DialogMicPreStrip::gainText() const {
    return list_ != nullptr ? gainText(list_->getInt(gainId())) : std::wstring();
}

std::wstring DialogMicPreStrip::gainText(int gain) const {
    if (list_ == nullptr) return {};
    // The formatter also receives the current source's power setting, so the text may need
    // rebuilding even when the gain has not changed.
    return list_->formatGain(gain, list_->getInt(switchId(Power, kMicPreCurrentSource)));
}

// --- Refresh -----------------------------------------------------------------------------------

void DialogMicPreStrip::refresh() {
    sourceCombo.refreshFromSetting();
    for (std::size_t w = 0; w < switches.size(); ++w) {
        const int which = static_cast<int>(w);
        // A switch with neither flag set is skipped together with its per-source controls.
        if ((flags_ & (checkBit(which) | comboBit(which))) == 0) continue;
        SwitchControls& controls = switches[w];
        if (switchUsesCombo(which)) {
            controls.combo.refreshFromSetting();
        } else {
            controls.check.refreshFromSetting();
        }
        for (std::size_t i = 0; i < 8; ++i) {
            // attach() binds the per-source controls whether or not the template has them; the
            // window test leaves out those without a widget.
            if (controls.perSourceCombos[i].controlWindow() != nullptr) {
                controls.perSourceCombos[i].refreshFromSetting();
            }
            if (controls.perSourceChecks[i].controlWindow() != nullptr) {
                controls.perSourceChecks[i].refreshFromSetting();
            }
        }
    }
    sourceEnableCombo.refreshFromSetting();
    if (DialogControl* gain = gainControl()) gain->refreshFromSetting();
    if ((flags_ & kStripGainSlider) != 0) {
        placeSlider();
        scrollGain.valueText = gainText();
    }
    const int source = list_ != nullptr ? list_->getInt(kSourceSettingId) : 8;
    // The new source is compared with the last one seen, and the rebinding passes false because a
    // refresh is already under way.
    if (source != lastSource_) onModeChanged(false);
    lastSource_ = source;
}

void DialogMicPreStrip::onModeChanged(bool notify) {
    // Part 0 is left out because the source choice has the same setting id whatever the source.
    // The switches and the gain look their ids up again for the new source.
    for (int part = 1; part <= 6; ++part) {
        bindPart(part, true);
    }
    // The new source's gain is another setting and can have other options, so the slider's range
    // and text are read again.
    if ((flags_ & kStripGainSlider) != 0) setUpSlider();
    if (notify && owner_ != nullptr) owner_->setRefreshPending();
}

void DialogMicPreStrip::applyLayout(HBBaseDlg* owner, int channel, int layoutFlags) {
    owner_ = owner;
    channel_ = channel;
    flags_ = layoutFlags;
    // gainControl() reads the flags stored just above, so it is the new layout's gain control that
    // gets hidden.
    if (DialogControl* gain = gainControl()) gain->setState(ControlState::Hidden);
    if ((flags_ & kStripGainSlider) != 0) scrollGain.setState(ControlState::Hidden);
    for (SwitchControls& controls : switches) {
        const auto hide = [](DialogControl& control) {
            if (control.controlWindow() != nullptr) control.setState(ControlState::Hidden);
        };
        hide(controls.check);
        hide(controls.combo);
        for (std::size_t i = 0; i < 8; ++i) {
            hide(controls.perSourceChecks[i]);
            hide(controls.perSourceCombos[i]);
        }
    }
    meter.setState(ControlState::Hidden);
}
