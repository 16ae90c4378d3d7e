#pragma once

// createDeviceDlg: the one place that knows which window class serves which catalogue model.
// It builds the window object of the device's model family (not yet created on screen); the
// device manager then creates it modeless from the catalogue row's template.
//
// Rows whose window class is not built yet make no window, as for a model without a
// catalogue row (the device list page says so before it asks the device manager).

#include <QWidget>

#include "settings/device_identity.h"
#include "settings/harbrook_device.h"
#include "ui/devicewindow/hb_base_dlg.h"

// Makes the window object of one class with its parent (each class knows its template).
using DeviceWindowMaker = HBBaseDlg* (*)(QWidget* parent);

struct DeviceWindowClass {
    const wchar_t* name;     // DeviceDlg plus the model or family
    DeviceWindowMaker make;  // null while the class is not built
};

// The class of a catalogue index (0 to 65); a class without maker outside the catalogue.
const DeviceWindowClass& deviceWindowClass(int catalogIndex);

// Whether createDeviceDlg makes a window for the model.
bool hasDeviceWindow(const DeviceIdentity& identity);

// The parent of every device window (the device list page) and the response callback the
// windows name in their read requests; set by the device list page. No parent: no window.
void setDeviceWindowContext(QWidget* parent, HBBaseDlg::ResponseCallback responseCallback);

// The window of the identity's model (found case-insensitively), given the device, with the
// response callback; null for a model without catalogue row or built class, or before the
// device list page exists. User-interface thread.
HBBaseDlg* createDeviceDlg(const DeviceIdentity& identity, HarbrookDevice* device, int templateId);
