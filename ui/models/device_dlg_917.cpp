/*
 * Puts three combo boxes over the device-specific list into one table group and frame.
 */
#include "ui/models/device_dlg_917.h"

#include "res/dialogs/device_917_dialog.h"

DeviceDlg917::DeviceDlg917(QWidget* parent) : TableWindow(registerDevice917Dialog(), parent) {
    table.group(std::span(specific), SettingsListType::DeviceSpecific, k917Combos, k917Labels,
                k917InputGroup);
}
