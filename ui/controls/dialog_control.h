#pragma once

// DialogControl: ties one control of a device window to one setting of one device, addressed
// by the list type, the list's key (engine, group, channel) and the setting id. It shows the
// setting's value, writes the user's change into the device's settings list and sends it to
// the device at once as a device request, and carries the enable rule that greys or hides it
// by another setting. Every bound control kind derives from it (dialog_controls.h).
//
// - The owner is the device window or venue view (HBBaseDlg) whose dialog data exchange moves
//   the value between the control and its window control: the option index (check state,
//   combo selection, radio index, slider position) or the value text (edits). The window
//   lists each control in its doDataExchange with the control's exchange(exchange, id),
//   which also binds the template control as the control's window the first time.
// - A refresh (after the device reported the setting) is refreshFromSetting, then the owner's
//   updateData(false). A user change arrives as the window control's notification, which the
//   window forwards to commitUserChange: it reads the window control through the owner's
//   updateData(true), stores and sends.
// - Missing lists or setting ids are no error: loads give 0 or an empty text, stores and
//   sends do nothing.
//
// User-interface thread only. The control owns none of the windows it uses.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/harbrook_device.h"
#include "settings/settings_list.h"
#include "ui/controls/control_state.h"
#include "ui/framework/tool_tip.h"

class DataExchange;
class HBBaseDlg;

// Tool-tip modes.
inline constexpr int kToolTipNone = 0;
inline constexpr int kToolTipNormal = 1;
inline constexpr int kToolTipBalloon = 2;

// alignTo flags.
inline constexpr int kAlignVCenter = 0x1;
inline constexpr int kAlignHCenter = 0x2;
inline constexpr int kAlignRightHalf = 0x4;

class DialogControl {
public:
    DialogControl() = default;
    virtual ~DialogControl() = default;
    DialogControl(const DialogControl&) = delete;
    DialogControl& operator=(const DialogControl&) = delete;

    // --- Virtual operations, in slot order -----------------------------------------------
    // Stores the state; entering Enabled with a bound setting first refreshes the value and
    // the label. The control, label and unit windows are enabled exactly when Enabled and
    // shown unless Hidden.
    virtual void setState(ControlState state);
    // Binds the control, then setState(initial), then sets up the tool tip.
    virtual void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                        int settingId, ControlState initial, SettingsKey key = {});
    // Owner and device only (no setting), then setState(initial) and the tool tip.
    virtual void attachUnbound(HBBaseDlg* owner, HarbrookDevice* device, ControlState initial);
    // Makes the control's window at a pixel rectangle; nothing in the base.
    virtual void createWindow(std::wstring_view caption, QRect rect, QWidget* parent, int id);
    virtual void refreshFromSetting();
    virtual void commitUserChange();
    // Flips the local toggle flag and returns it; nothing is stored or sent.
    virtual int toggleLocalFlag();
    virtual void setValueAndCommit(int optionIndex);
    virtual void toggleValueAndCommit();
    virtual void reloadOptions();
    virtual void setControlWindow(QWidget* window);
    // The control's part of the owner's data exchange: binds the window control of `id` as
    // the control's window (once) and, in the kinds, moves the value.
    virtual void exchange(DataExchange& exchange, int id);
    virtual void updateValueText();
    virtual void setLabelWindow(QWidget* window);
    virtual void setUnitWindow(QWidget* window);
    virtual void setUnitText(std::wstring_view text);
    virtual void storeOptionIndex(int index);
    virtual void storeText(std::wstring_view text);
    virtual void storeInt(int value);
    virtual int loadOptionIndex() const;
    virtual int loadInt() const;
    virtual std::wstring loadText() const;
    virtual void updateLabel();
    virtual void updateToolTip();

    // --- Non-virtual ------------------------------------------------------------------------
    // Binds the template controls of `labelId` and `unitId` as the control's own label and
    // unit windows (IDC_STATIC: none); they take precedence over external ones.
    void exchangeLabel(DataExchange& exchange, int labelId, int unitId = -1);
    // Creates the tool tip when a mode is set and the control has a window.
    void setupToolTip();
    // Sets the state from the enable rule (none: nothing).
    void applyEnableRule();
    // Queues the request of the record as it was stored, unless sending is suppressed, and
    // tells the device list page; see dialog_control.cpp.
    void sendSetting(const HBSettingsList& list, const SettingRecord& stored,
                     const SettingRecord& replaced);
    // Moves `window` relative to the own unit window (kAlign* flags), keeping its size.
    void alignTo(QWidget* window, int flags);
    // Resizes the own unit window without moving it; -1 keeps a dimension.
    void setUnitWindowSize(int width, int height);

    // The device's list of the control's type and key; null when there is none.
    HBSettingsList* settingsList() const;
    QWidget* controlWindow() const { return mainWindow_; }
    QWidget* labelWindow() const { return ownLabel_ ? ownLabel_.data() : externalLabel_.data(); }
    QWidget* unitWindow() const { return ownUnit_ ? ownUnit_.data() : externalUnit_.data(); }
    ToolTip* toolTip() const { return toolTip_; }
    HBBaseDlg* owner() const { return owner_; }
    HarbrookDevice* device() const { return device_; }
    SettingsListType settingsType() const { return type_; }
    int settingId() const { return settingId_; }
    SettingsKey key() const { return key_; }
    ControlState state() const { return state_; }

    // --- Fields the windows read and set -------------------------------------------------------
    int rawValue = 0;
    int optionIndex = 0;
    std::wstring valueText;
    int sendingSuppressed = 0;  // 1: changes are stored but never sent
    int toggleMode = 0;         // 1: toggleLocalFlag also shows the picture of the new state
    int toggleState = 1;
    int toolTipMode = kToolTipNone;
    std::wstring toolTipText;
    std::wstring customToolTipText;  // shown instead of the value text when not empty
    std::wstring unitText;
    EnableRule enableRule;

protected:
    // Stores the binding as every attach does: setting id, owner, device, key, type.
    void bind(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
              SettingsKey key);
    // The attach of a kind that owns its window: binds, makes `window` (when it exists) the
    // control's window, then setState(initial). No tool tip.
    void attachTo(QWidget* window, HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                  int settingId, ControlState initial, SettingsKey key);
    // Binds the window control of `id` as the control's window unless one is set; returns it.
    QWidget* bindWindow(DataExchange& exchange, int id);
    // Stores the state without applying it.
    void storeState(ControlState state) { state_ = state; }
    // Shows a window in a state: enabled exactly in Enabled, shown unless Hidden.
    static void applyState(QWidget* window, ControlState state);

private:
    // The store of the three kinds: while the device's window shows its link down the change
    // is not made and the control shows the device's value again; else `storeInList` stores it
    // in the device's list and the stored record is sent.
    void store(const std::function<std::optional<SettingRecord>(HBSettingsList&)>& storeInList);

    QPointer<QWidget> ownLabel_;
    QPointer<QWidget> ownUnit_;
    QPointer<ToolTip> toolTip_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> externalLabel_;
    QPointer<QWidget> externalUnit_;
    HBBaseDlg* owner_ = nullptr;
    HarbrookDevice* device_ = nullptr;
    ControlState state_ = ControlState::Enabled;
    SettingsListType type_ = SettingsListType::NoList;
    int settingId_ = -1;
    SettingsKey key_{};
};
