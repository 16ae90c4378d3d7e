#pragma once

// DeviceBasePage: the base of every property page of a sheet device window
// (DeviceBaseSheetDlg). A page holds its own bound controls, owned by the parent device window
// (their owner for data exchange and sending), its strips and the page-side half of the
// metering: the page's strips show the parent's meter packets and level blocks, and a page
// with strips toggles the meter through its own meter check box.

#include <cstdint>
#include <vector>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/framework/property_page.h"

class DeviceBaseDlg;

// A page's answer when the device's version (versionFlags) or information (settingsReadFlags)
// arrived; the sheet decides from all pages' answers (DeviceBaseSheetDlg::pagesDecide).
enum class PageAnswer : std::uint8_t {
    NoOpinion,     // the page leaves it to the other pages and the window
    Done,          // the page applied its rules
    ReadsStarted,  // the page applied its rules and asked for more device information
    WindowRule,    // the window applies its own rule as well
};

class DeviceBasePage : public PropertyPage {
public:
    explicit DeviceBasePage(int templateId, QWidget* parent = nullptr);

    // --- Operations the sheet calls, in slot order
    virtual void setParentDlg(DeviceBaseDlg* window);
    virtual PageAnswer versionFlags();
    virtual PageAnswer settingsReadFlags();
    virtual void onSettingChanged(SettingsListType category, const SettingsKey& key);
    virtual void updateVUMeterInfo(const std::wstring& deviceName,
                                   const ChannelStatusInfo& levelBlock);
    virtual void showMeterPacket(const MeterInfo& packet);
    // By the parent window's meter state.
    virtual void animateMeters(int tickMs);
    virtual void updateControls(bool save);
    virtual void showPageCapabilities();
    // Only with strips: the parent flips the switch, the page's strips follow, the page's
    // meter check box sends it.
    virtual void toggleAudioMeter();
    virtual void afterSettingChanged();
    // The capability box of the parent window.
    virtual void showCapabilities();

    void updateMeterStrips();
    void updateStripMeterStates();

    DeviceBaseDlg* parentDlg() const { return parent_; }
    // The device of the parent window; null before the page is in a window.
    HarbrookDevice* pageDevice() const;

    DialogCheckBox meterCheckBox;  // bound by the page to the meter switch
    DialogCheckBox secondCheckBox;
    std::vector<DialogMicPreStrip*> strips;  // not owned

protected:
    // The start-up of a page, in the one order every page needs; a page's OnInitDialog returns
    // it: the first exchange binds the template's windows; without the parent's device the
    // page stays empty; bindControls(); then the settings into the windows.
    bool startUp();
    // Binds the page's controls (owned by the parent window) and runs its rules the first time.
    virtual void bindControls() {}

private:
    DeviceBaseDlg* parent_ = nullptr;
};
