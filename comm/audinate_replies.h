#pragma once

// The replies to the Audinate-vendor queries that carry device facts: the versions reply
// (request kind 43, GetDanteVersionsId) and the manufacturer reply (request kind 44,
// GetManufacturerInfoId). Each takes the raw reply body; a body whose type is not the query's
// reply type (the locally made time-out reply among them) changes nothing. The fields are read
// with the reader of comm/audinate_body.h: a versions field that lies outside the body is left as
// it was; a manufacturer body without its version field reads as version 0, like the body of a
// device too old to report one.

#include <cstdint>
#include <span>

#include "settings/harbrook_device.h"

// The Dante software version and the second version (text "%d.%d.%d.%d" with the 32-bit
// build) and the Dante model text of the device.
void onDanteVersionsReply(HarbrookDevice& device, std::span<const std::uint8_t> body);

// The manufacturer version (text "%d.%d.%d"); sets the device's protocol-verified flag when
// its major and minor number reach those of the model's minimum protocol version, compared
// major first, then minor, so 1.11 stays below 2.1 (never clears it).
// Traces the version, the model name and the model id.
void onManufacturerInfoReply(HarbrookDevice& device, std::span<const std::uint8_t> body);
