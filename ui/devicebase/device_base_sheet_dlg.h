#pragma once

// DeviceBaseSheetDlg: a device window whose settings are on property pages (DeviceBasePage):
// it embeds a property sheet under its toolbar and passes the window's events on to every
// page, in sheet order. A per-model sheet window adds its pages (addPage) in its constructor.

#include <vector>

#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicebase/device_base_page.h"
#include "ui/framework/property_sheet.h"

class DeviceBaseSheetDlg : public DeviceBaseDlg {
public:
    DeviceBaseSheetDlg(int templateId, QWidget* parent);

    // Adds a page at the end of the sheet (before create()).
    void addPage(DeviceBasePage* page);
    PropertySheet& sheet() { return *sheet_; }
    int pageCount() const { return pageCount_; }

    bool OnInitDialog() override;
    // The window's own exchange, updateControls(save), then every page's exchange.
    bool updateData(bool save) override;
    bool onVersionInfo() override;
    void onSettingsRead() override;
    void updateVUMeterInfo(const std::wstring& deviceName,
                           const ChannelStatusInfo& levelBlock) override;
    void showMeterPacket(const MeterInfo& packet) override;
    void animateMeters(int tickMs) override;
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;
    void updateControls(bool save) override;
    // Every page's own capabilities; the window's own box is not shown.
    void showCapabilities() override;
    void toggleAudioMeter() override;

    // How the pages' answers decide (versionFlags, settingsReadFlags): true when at least one
    // page answered and none asked for the window's own rule.
    static bool pagesDecide(const std::vector<PageAnswer>& answers);

private:
    // Where the pages lie in the sheet.
    QRect pageRect() const;
    std::vector<PageAnswer> collect(PageAnswer (DeviceBasePage::*ask)());

    PropertySheet* sheet_;
    std::vector<DeviceBasePage*> pages_;
    int pageCount_ = 0;
};
