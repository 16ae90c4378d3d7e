#pragma once

// The device-model factory: makes the device object of a discovered, demo or checked device.

#include "models/model_makers.h"
#include "settings/device_identity.h"

// Makes the model object of the identity's model: looks the model number up in the catalogue
// (findCatalogIndex) and constructs the model class of that catalogue row with the identity.
// This thread's current device (g_currentDevice) becomes null first and then the new object.
// Null, with the current device left null, for a model number no catalogue row has (and for a
// row whose model class is not built). The caller owns the object. When memory runs out during
// construction, whatever was built is released, the current device stays null and the
// exception passes to the caller.
DevicePtr createDeviceModel(DeviceIdentity identity);

// Whether the catalogue row `catalogIndex` has a model class the factory can make; false for
// an index without a row (kNoCatalogIndex among them).
bool hasModelClass(int catalogIndex);
