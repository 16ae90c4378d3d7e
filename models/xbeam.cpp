/*
 * Builds an audio interface model that adds to its base device a constant options value.
 */
#include "models/xbeam.h"

#include "models/model_makers.h"

xBeam::xBeam(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {}

std::uint32_t xBeam::getOptions() const {
    return 0x22;
}

DevicePtr makeXBeam(DeviceIdentity identity) {
    return makeModel<xBeam>(std::move(identity));
}
