/*
 * Carries the contents of two Audinate replies over to a HarbrookDevice. Each handler wraps the
 * bytes in an AudinateBody, returns without touching the device if the aud-type is not the one
 * expected for its query, and then passes the decoded fields to the device's setters. The
 * manufacturer reply also decides whether the device's protocol counts as supported.
 */
#include "comm/audinate_replies.h"

#include <optional>
#include <string>

#include "comm/audinate_body.h"
#include "comm/message_bodies.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "settings/number_format.h"
#include "settings/trace.h"

namespace {

// Whether the body is the reply to the Audinate query of a request kind.
bool isReplyOf(int kind, const AudinateBody& body) {
    // A kind without an Audinate query matches no body.
    const std::optional<AudinateQuery> query = audinateQueryFor(kind);
    return query && body.type() == query->replyType;
}

// A Dante version record: text "%d.%d.%d.%d" (major, minor, build, 32-bit build).
VersionInfo danteVersion(const AudinateVersion& version) {
    VersionInfo info;
    info.version = {version.major, version.minor, version.build};
    info.buildNumber = version.build32;
    info.text = formatPrintf(L"%d.%d.%d.%d",
                             {version.major, version.minor, version.build, version.build32});
    return info;
}

// The protocol level of a version: its major and minor number; the build does not count.
FirmwareVersion protocolLevel(const FirmwareVersion& version) {
    // With the build zeroed on both sides, 4.2.1 meets a minimum of 4.2.9: both compare as 4.2.0.
    return {version.major, version.minor, 0};
}

}  // namespace

void onDanteVersionsReply(HarbrookDevice& device, std::span<const std::uint8_t> bytes) {
    const AudinateBody body(bytes);
    if (!isReplyOf(GetDanteVersionsId, body)) return;
    // The three fields are independent: an absent one leaves the device's earlier value in place.
    if (const auto version = body.softwareVersion()) device.setDanteVersion(danteVersion(*version));
    if (const auto version = body.secondVersion())
        device.setDanteSecondVersion(danteVersion(*version));
    if (const auto model = body.versionsModelName()) device.setDanteModelName(fromUtf8(*model));
}

void onManufacturerInfoReply(HarbrookDevice& device, std::span<const std::uint8_t> bytes) {
    const AudinateBody body(bytes);
    if (!isReplyOf(GetManufacturerInfoId, body)) return;
    // An absent version arrives as 0 and is still stored, as "0.0.0".
    const std::uint32_t packed = body.manufacturerVersion();
    VersionInfo manufacturer;
    manufacturer.version = {static_cast<std::uint8_t>(packed >> 24),
                            static_cast<std::uint8_t>(packed >> 16),
                            static_cast<std::uint16_t>(packed)};
    manufacturer.text = formatPrintf(
        L"%d.%d.%d",
        {manufacturer.version.major, manufacturer.version.minor, manufacturer.version.build});
    device.setManufacturerVersion(manufacturer);
    // The flag is only raised here; a lower version leaves it as it was.
    if (protocolLevel(manufacturer.version) >=
        protocolLevel(device.getMinProtocolVersion().version))
        device.protocolSupported = true;

    debugPrintf("Mfr Version: %s\n", toUtf8(manufacturer.text).c_str());
    // The temporary string lives until the call ends, so its c_str() stays valid while it is
    // printed.
    debugPrintf("Mfr Model Name: %s\n", body.manufacturerModelName().value_or("").c_str());
    debugPrintf("Mfr Model ID: %s\n", body.manufacturerModelId().value_or("").c_str());
}
