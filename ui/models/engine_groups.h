#pragma once

// EngineGroups: the group configuration of one audio engine of the intercom audio engines
// (8577A-01 and 8577A-02), read only: the engine's channels per group and, for each of up to
// eight groups, its letter, its label and its operating mode. Groups beyond the engine's group
// count are hidden; a group in an IFB or switch mode is labelled by its channel count
// ("IFB1-%d", "SW1-%d"). The boxes are those of templates 210 to 212.

#include <array>
#include <string>

#include "res/dialogs/device_8577a01_dialog.h"
#include "ui/controls/dialog_text_boxes.h"
#include "ui/models/control_table.h"

class DataExchange;
class HBBaseDlg;
class HarbrookDevice;

class EngineGroups {
public:
    // `letters`: the eight group letters of the engine.
    EngineGroups(int engine, const wchar_t* letters);

    void exchange(DataExchange& exchange);
    // Binds the boxes for `owner` to the engine's lists and writes the letters.
    void bind(HBBaseDlg* owner, HarbrookDevice* device);
    // A change of `category` and `key`: the boxes it touches, then the groups' rows and labels.
    // False when the change is not one of this engine (nothing refreshed).
    bool refresh(SettingsListType category, const SettingsKey& key);
    // Exchange, binding and refresh as one unit of a window's or page's table.
    ControlUnit unit();
    // The rows of the groups in use and their derived labels.
    void apply();
    // The engine's group count, 0 to 8.
    int groupsInUse() const;

    // The label a group of operating mode `mode` and channel count `value` shows; empty: the
    // list's own text.
    static std::wstring derivedLabel(int mode, int value);

    int engine() const { return engine_; }

    std::array<DialogStatusBox, 1> channelsPerGroup;
    std::array<DialogStatusBox, k8577GroupCount> letters;
    std::array<DialogStatusBox, k8577GroupCount> labels;
    std::array<DialogStatusBox, k8577GroupCount> modes;

private:
    SettingsKey groupKey(int group) const { return {engine_, group, 0}; }

    int engine_;
    const wchar_t* letterText_;
    HarbrookDevice* device_ = nullptr;
};
