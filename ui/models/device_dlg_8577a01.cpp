/*
 * Hooks the read-only group rows of engine 0 into the table. The frame and window are refitted
 * after start-up and again when a refresh of the groups returns true.
 */
#include "ui/models/device_dlg_8577a01.h"

#include "ui/models/flat_window.h"

DeviceDlg8577A01::DeviceDlg8577A01(QWidget* parent)
    : TableWindow(registerDevice8577A01Dialog(), parent), groups(0, L"ABCDEFGH") {
    table.unit({[this](DataExchange& exchange) { groups.exchange(exchange); },
                [this](HBBaseDlg* owner, HarbrookDevice* device) { groups.bind(owner, device); },
                [this](SettingsListType category, const SettingsKey& key) {
                    if (groups.refresh(category, key)) fitToGroups();
                }});
}

void DeviceDlg8577A01::afterStartUp() {
    fitToGroups();
}

// The frame and the window end below the last row shown.
void DeviceDlg8577A01::fitToGroups() {
    const int count = groups.groupsInUse();
    // With 3 groups in use the last row is k8577Letters[2]; with none, the channels-per-group row
    // closes the frame.
    const QWidget* last = count > 0 ? item(k8577Letters[count - 1]) : item(k8577ChannelsPerGroup);
    shrinkGroupBox(groups.channelsPerGroup[0], item(k8577ChannelsPerGroupLabel), last);
    const QWidget* box = item(k8577GroupBox);
    fitWindowToBoxes(*this, box, box, box, box);
}
