#pragma once

// The makers of the model classes: one function per model class that constructs a device of
// that class from a device identity. The factory's table (model_factory.cpp) holds one maker
// per catalogue row.
//
// Every maker is declared here once; the model's own source file defines it, in one line:
//
//   DevicePtr makeM614(DeviceIdentity identity) { return makeModel<M614>(std::move(identity)); }
//
// A maker whose model is not built yet stays undefined and its catalogue row in the factory's
// table stays empty (no device).

#include <memory>
#include <utility>

#include "settings/device_identity.h"
#include "settings/harbrook_device.h"

// An owned device object, as the factory hands it to its caller.
using DevicePtr = std::unique_ptr<HarbrookDevice>;

// Constructs a device of class Model; the body of every maker.
template <typename Model>
DevicePtr makeModel(DeviceIdentity identity) {
    return std::make_unique<Model>(std::move(identity));
}

// In catalogue order (QRT serves rows 62 and 63).
DevicePtr makeM614(DeviceIdentity identity);
DevicePtr makeM611(DeviceIdentity identity);
DevicePtr makeM618(DeviceIdentity identity);
DevicePtr makeM612(DeviceIdentity identity);
DevicePtr makeM615(DeviceIdentity identity);
DevicePtr makeM619(DeviceIdentity identity);
DevicePtr makeM619A(DeviceIdentity identity);
DevicePtr makeM613(DeviceIdentity identity);
DevicePtr makeM616(DeviceIdentity identity);
DevicePtr makeM638(DeviceIdentity identity);
DevicePtr makeM632(DeviceIdentity identity);
DevicePtr makeM635(DeviceIdentity identity);
DevicePtr makeM638A(DeviceIdentity identity);
DevicePtr makeM632A(DeviceIdentity identity);
DevicePtr makeM635A(DeviceIdentity identity);
DevicePtr makeM657(DeviceIdentity identity);
DevicePtr makeM658(DeviceIdentity identity);
DevicePtr makeM655(DeviceIdentity identity);
DevicePtr makeM717(DeviceIdentity identity);
DevicePtr makeM713(DeviceIdentity identity);
DevicePtr makeM737A(DeviceIdentity identity);
DevicePtr makeM738(DeviceIdentity identity);
DevicePtr makeM738A(DeviceIdentity identity);
DevicePtr makeM757A(DeviceIdentity identity);
DevicePtr makeM75XA(DeviceIdentity identity);
DevicePtr makeM770A(DeviceIdentity identity);
DevicePtr makeM774A(DeviceIdentity identity);
DevicePtr makeM777A(DeviceIdentity identity);
DevicePtr makeM771A(DeviceIdentity identity);
DevicePtr makeM778A(DeviceIdentity identity);
DevicePtr makeM814(DeviceIdentity identity);
DevicePtr makeM812(DeviceIdentity identity);
DevicePtr makeM834(DeviceIdentity identity);
DevicePtr makeM837(DeviceIdentity identity);
DevicePtr makeM838(DeviceIdentity identity);
DevicePtr makeM832(DeviceIdentity identity);
DevicePtr makeM8422(DeviceIdentity identity);
DevicePtr makeM8425(DeviceIdentity identity);
DevicePtr makeM8448(DeviceIdentity identity);
DevicePtr makeM8467(DeviceIdentity identity);
DevicePtr makeM8488(DeviceIdentity identity);
DevicePtr makeM8482(DeviceIdentity identity);
DevicePtr makeM8515(DeviceIdentity identity);
DevicePtr makeM8519(DeviceIdentity identity);
DevicePtr makeM8534A(DeviceIdentity identity);
DevicePtr makeM8537(DeviceIdentity identity);
DevicePtr makeM8558(DeviceIdentity identity);
DevicePtr makeKX9(DeviceIdentity identity);
DevicePtr makeM8553(DeviceIdentity identity);
DevicePtr makeM8574(DeviceIdentity identity);
DevicePtr makeM8574A(DeviceIdentity identity);
DevicePtr makeM8577A01(DeviceIdentity identity);
DevicePtr makeM8577A02(DeviceIdentity identity);
DevicePtr makeM871D(DeviceIdentity identity);
DevicePtr makeM878D(DeviceIdentity identity);
DevicePtr makeM872DC(DeviceIdentity identity);
DevicePtr makeM872DR(DeviceIdentity identity);
DevicePtr makeM8613A(DeviceIdentity identity);
DevicePtr makeM8637(DeviceIdentity identity);
DevicePtr makeM8638(DeviceIdentity identity);
DevicePtr makeM8635(DeviceIdentity identity);
DevicePtr makeM917(DeviceIdentity identity);
DevicePtr makeQRT(DeviceIdentity identity);
DevicePtr makeTarnvik(DeviceIdentity identity);
DevicePtr makeXBeam(DeviceIdentity identity);
