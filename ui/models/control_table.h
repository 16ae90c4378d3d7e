#pragma once

// ControlTable: the one way a device window or property page states its controls. The window
// keeps its bound controls as members and lists them once, in its constructor: the strips, the
// groups (controls bound by row to a list, with labels and frame), the controls bound by
// setting id, the grids over per-channel lists, and the rules that read them. From that list the
// table sends each control's user notification to its commit, exchanges the controls, binds
// them when the device is known, refreshes those of a changed category and re-runs the rules.
// TableWindow and TablePage run it in the start-up order of their base.

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "ui/controls/control_binding.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/controls/vu_meter.h"
#include "ui/framework/dialog_core.h"

// How a group's controls take their rows: control k shows row firstRow + k of the list of
// `key` (all -1: a single list). Check boxes bind with `captionMode` (0: the template's
// caption). The last `trailingRows` rows of the list belong to other controls: the group's
// controls that would show them are hidden.
struct GroupRows {
    SettingsKey key{};
    int firstRow = 0;
    int captionMode = 0;
    int trailingRows = 0;
};

// Which mic-pre list a strip shows, as which channel (its events refresh it), and whether the
// window meters it.
struct StripPlace {
    int list = 0;
    int channel = 0;
    bool metered = true;
};

// The ids of a strip with a power check box and gain radio buttons.
template <std::size_t N>
MicPreStripIds radioStripIds(int power, const int (&gainRadios)[N]) {
    MicPreStripIds ids;
    ids.switches[DialogMicPreStrip::Power] = power;
    std::copy(std::begin(gainRadios), std::end(gainRadios), ids.gainRadios.begin());
    return ids;
}

// The user notification that commits a control of a kind; none for read-only kinds.
inline std::optional<ControlNotify> commitNotification(const DialogControl*) {
    return ControlNotify::Clicked;
}
inline std::optional<ControlNotify> commitNotification(const DialogComboBox*) {
    return ControlNotify::SelectionChanged;
}
inline std::optional<ControlNotify> commitNotification(const DialogDecimalBox*) {
    return ControlNotify::TextChanged;
}
inline std::optional<ControlNotify> commitNotification(const DialogStatusBox*) {
    return std::nullopt;
}
inline std::optional<ControlNotify> commitNotification(const DialogPicture*) {
    return std::nullopt;
}
inline std::optional<ControlNotify> commitNotification(const VUMeterCtrl*) {
    return std::nullopt;
}

// How a control bound by setting id attaches, by its kind: check boxes with the template's
// caption, colour buttons without a key, the other kinds through attach (which adds the tool
// tip).
inline void attachById(DialogControl& control, HBBaseDlg* owner, HarbrookDevice* device,
                       SettingsListType type, int settingId) {
    control.attach(owner, device, type, settingId, ControlState::Enabled);
}
inline void attachById(DialogCheckBox& control, HBBaseDlg* owner, HarbrookDevice* device,
                       SettingsListType type, int settingId) {
    control.attachWithCaptionMode(owner, device, type, 0, settingId, ControlState::Enabled);
}
inline void attachById(DialogColorButton& control, HBBaseDlg* owner, HarbrookDevice* device,
                       SettingsListType type, int settingId) {
    control.attachColor(owner, device, type, settingId, ControlState::Enabled);
}

// Something a window shows beyond the table's kinds, stated by its three steps (any may be
// empty): the exchange, the binding once the device is known, the refresh of a category.
struct ControlUnit {
    std::function<void(DataExchange&)> exchange;
    std::function<void(HBBaseDlg* owner, HarbrookDevice* device)> bind;
    std::function<void(SettingsListType category, const SettingsKey& key)> refresh;
};

class ControlTable {
public:
    // `window` holds the template's controls and receives their notifications.
    explicit ControlTable(DialogCore& window) : window_(window) {}
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    // --- What a window states (in its constructor, in the order of its template)

    // A microphone strip: its parts by `ids` in the kinds of `layout`.
    void strip(DialogMicPreStrip& strip, const MicPreStripIds& ids, int layout,
               StripPlace place = {});

    // Controls bound by row to a list, each with its label (IDC_STATIC: the template's stays),
    // the first one with the group box, which then hides and greys with it. A refresh of the
    // list refreshes the controls whose row lies below the list's count. Ids IDC_STATIC: a
    // control without a window.
    template <class Control, std::size_t Extent>
    void group(std::span<Control, Extent> controls, SettingsListType type, std::span<const int> ids,
               std::span<const int> labels = {}, int groupBox = IDC_STATIC, GroupRows rows = {});

    // One control bound by setting id (as its kind attaches, attachById), with its label and
    // frame.
    template <class Control>
    void setting(Control& control, SettingsListType type, int settingId, int id,
                 int label = IDC_STATIC, int groupBox = IDC_STATIC);

    // A radio group bound by setting id: its buttons, label and frame.
    void radios(DialogRadioGroup& group, SettingsListType type, int settingId,
                std::span<const int> ids, int label = IDC_STATIC, int groupBox = IDC_STATIC);

    // A grid over the per-channel lists of a type: row i shows the list of channel i, column j
    // its row j (ids and labels row by row; a cell with id IDC_STATIC has no window).
    template <class Control, std::size_t Extent>
    void grid(std::span<Control, Extent> cells, SettingsListType type, int rows, int columns,
              std::span<const int> ids, std::span<const int> labels = {});

    void unit(ControlUnit unit) { units_.push_back(std::move(unit)); }

    // A rule: run once the controls are bound, after each refresh of `category`
    // (SettingsListType::NoList: none) and after the user's commit of a control with one of
    // the `triggers` ids.
    void rule(SettingsListType category, std::function<void()> apply,
              std::initializer_list<int> triggers = {});

    // --- What the window or page runs
    void exchange(DataExchange& exchange);
    // Binds every control to the device (`owner` sends their changes), collects the metered
    // strips and runs every rule once.
    void bind(HBBaseDlg* owner, HarbrookDevice* device, std::vector<DialogMicPreStrip*>& metered);
    // Refreshes what shows the changed list, then re-runs its rules.
    void refresh(SettingsListType category, const SettingsKey& key);

    // The device the controls were bound to (nullptr before binding).
    HarbrookDevice* device() const { return device_; }

private:
    struct Rule {
        SettingsListType category;
        std::function<void()> apply;
        std::vector<int> triggers;
    };

    // The user's notification of `id` commits `control`, then runs the rules it triggers.
    template <class Control>
    void commitOn(Control& control, int id);
    // A control bound by setting id whose windows `exchangeWindows` exchanges, with its label
    // and frame.
    template <class Control>
    void boundById(Control& control, SettingsListType type, int settingId, int label, int groupBox,
                   std::function<void(DataExchange&)> exchangeWindows);
    void runTriggeredRules(int id);
    // Rows of the list of `type` and `key` the device has (0 without a device).
    int rowCount(SettingsListType type, const SettingsKey& key) const;

    DialogCore& window_;
    HarbrookDevice* device_ = nullptr;
    std::vector<DialogMicPreStrip*>* metered_ = nullptr;  // while binding
    std::vector<ControlUnit> units_;
    std::vector<Rule> rules_;
};

template <class Control>
void ControlTable::commitOn(Control& control, int id) {
    const std::optional<ControlNotify> code = commitNotification(&control);
    if (!code || id == IDC_STATIC) return;
    window_.setCommandHandler(id, *code, [this, &control, id] {
        control.commitUserChange();
        runTriggeredRules(id);
    });
}

template <class Control, std::size_t Extent>
void ControlTable::group(std::span<Control, Extent> controls, SettingsListType type,
                         std::span<const int> ids, std::span<const int> labels, int groupBox,
                         GroupRows rows) {
    const std::span<Control> all(controls);
    for (std::size_t k = 0; k < all.size() && k < ids.size(); ++k) {
        commitOn(all[k], ids[k]);
    }
    units_.push_back(ControlUnit{
        [all, ids, labels, groupBox](DataExchange& exchange) {
            for (std::size_t k = 0; k < all.size() && k < ids.size(); ++k) {
                if (ids[k] != IDC_STATIC) all[k].exchange(exchange, ids[k]);
                const int label = k < labels.size() ? labels[k] : IDC_STATIC;
                all[k].exchangeLabel(exchange, label, k == 0 ? groupBox : IDC_STATIC);
            }
        },
        [all, type, rows](HBBaseDlg* owner, HarbrookDevice* device) {
            std::size_t shown = all.size();
            if (rows.trailingRows != 0) {
                const int count = device->getSettingCount(type, rows.key);
                shown = std::min(shown, static_cast<std::size_t>(std::max(
                                            0, count - rows.trailingRows - rows.firstRow)));
            }
            const std::span<Control> bound = all.first(shown);
            if constexpr (std::is_same_v<Control, DialogCheckBox>) {
                bindControlArrayWithMode(owner, device, bound, type, rows.captionMode, rows.key,
                                         rows.firstRow);
            } else if constexpr (std::is_same_v<Control, DialogColorButton>) {
                bindControlArrayWithMode(owner, device, bound, type, rows.key, rows.firstRow);
            } else {
                bindControlArray(owner, device, bound, type, rows.key, rows.firstRow);
            }
            for (Control& control : all.subspan(shown)) {
                control.attach(owner, device, type, -1, ControlState::Hidden, rows.key);
            }
        },
        [this, all, type, rows](SettingsListType category, const SettingsKey& key) {
            if (category != type || (rows.key != SettingsKey{} && key != rows.key)) return;
            const int count = rowCount(type, rows.key) - rows.trailingRows - rows.firstRow;
            for (std::size_t k = 0; static_cast<int>(k) < count && k < all.size(); ++k) {
                all[k].refreshFromSetting();
            }
        }});
}

template <class Control>
void ControlTable::setting(Control& control, SettingsListType type, int settingId, int id,
                           int label, int groupBox) {
    commitOn(control, id);
    boundById(control, type, settingId, label, groupBox,
              [&control, id](DataExchange& exchange) { control.exchange(exchange, id); });
}

template <class Control>
void ControlTable::boundById(Control& control, SettingsListType type, int settingId, int label,
                             int groupBox, std::function<void(DataExchange&)> exchangeWindows) {
    units_.push_back(
        ControlUnit{[&control, exchangeWindows, label, groupBox](DataExchange& exchange) {
                        exchangeWindows(exchange);
                        control.exchangeLabel(exchange, label, groupBox);
                    },
                    [&control, type, settingId](HBBaseDlg* owner, HarbrookDevice* device) {
                        attachById(control, owner, device, type, settingId);
                    },
                    [&control, type](SettingsListType category, const SettingsKey&) {
                        if (category == type) control.refreshFromSetting();
                    }});
}

template <class Control, std::size_t Extent>
void ControlTable::grid(std::span<Control, Extent> cells, SettingsListType type, int rows,
                        int columns, std::span<const int> ids, std::span<const int> labels) {
    const std::span<Control> all(cells);
    for (std::size_t k = 0; k < all.size() && k < ids.size(); ++k) {
        commitOn(all[k], ids[k]);
    }
    units_.push_back(
        ControlUnit{[all, ids, labels](DataExchange& exchange) {
                        for (std::size_t k = 0; k < all.size() && k < ids.size(); ++k) {
                            if (ids[k] != IDC_STATIC) all[k].exchange(exchange, ids[k]);
                            if (k < labels.size()) all[k].exchangeLabel(exchange, labels[k]);
                        }
                    },
                    [all, type, rows, columns](HBBaseDlg* owner, HarbrookDevice* device) {
                        bindControlGrid(owner, device, all, type, rows, columns);
                    },
                    [all, type, rows, columns](SettingsListType category, const SettingsKey& key) {
                        if (category != type || key.channel < 0 || key.channel >= rows) return;
                        const auto first = static_cast<std::size_t>(key.channel * columns);
                        for (std::size_t k = first;
                             k < first + static_cast<std::size_t>(columns) && k < all.size(); ++k) {
                            all[k].refreshFromSetting();
                        }
                    }});
}
