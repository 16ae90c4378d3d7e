#pragma once

// LoadConfigDlg (dialog 169, "Load Configuration"): the picker of the devices a configuration
// file is loaded into. It lists the non-virtual devices of the device list whose model number
// is the file's (exactly), identifies a device when its ID column is clicked, and runs the
// loading window for the chosen rows.
//
// runLoadConfiguration is the main window's Load Configuration command: the file dialog, the
// file's checks, then the picker.

#include <filesystem>
#include <vector>

#include "files/device_config_file.h"
#include "settings/device_identity.h"
#include "ui/framework/dialog.h"
#include "ui/helperdialogs/config_load_link.h"

class QTreeWidget;

class LoadConfigDlg : public Dialog {
public:
    LoadConfigDlg(DeviceConfigFile& file, const std::vector<DeviceIdentity>& sourceRows,
                  ConfigLoadLink& link, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // "Load": the loading window for the selected rows; the picker closes after a load that
    // ended with OK.
    void OnOK() override;
    void OnCancel() override;

    // The rows shown, in row order.
    const std::vector<DeviceIdentity>& candidates() const { return candidates_; }
    QTreeWidget* deviceList() const;

private:
    void onRowClicked();

    DeviceConfigFile& configFile_;
    const std::vector<DeviceIdentity>& sourceRows_;
    ConfigLoadLink& link_;
    std::vector<DeviceIdentity> candidates_;
    std::vector<DeviceIdentity> targets_;
};

// Load Configuration: asks for a file (chooseConfigurationFile), then openConfigurationForLoading.
void runLoadConfiguration(QWidget* parent, const std::vector<DeviceIdentity>& shownList,
                          ConfigLoadLink& link);

// Opens the file (a failure is shown in a "Load Configuration Error" box) and runs the picker
// with the device list's rows.
void openConfigurationForLoading(QWidget* parent, const std::filesystem::path& path,
                                 const std::vector<DeviceIdentity>& shownList,
                                 ConfigLoadLink& link);

// The framework's open-file dialog for Load Configuration ("Extensible Markup Language
// (*.xml)", extension "xml"), listing `folder` with an empty name box; an empty path when the
// user cancels.
std::filesystem::path chooseConfigurationFile(QWidget* parent, const std::filesystem::path& folder);
