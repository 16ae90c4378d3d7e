// The stand-in's own answers to the queries under the vendor id "Audinate": identify,
// versions and manufacturer information, each under its reply type.
#include <algorithm>
#include <cstring>

#include "dante/runtime/ddp_byte_order.h"
#include "peers/conmon/conmon_stand_in.h"

namespace {

// Query types and the reply types that answer them.
struct AudinateQuery {
    uint16_t query;
    uint16_t reply;
};
constexpr AudinateQuery kIdentify{99, 98};
constexpr AudinateQuery kVersions{97, 96};
constexpr AudinateQuery kManufacturer{193, 192};

// Versions body: fields at their offsets; the model text from 64.
constexpr size_t kVersionsSoftware = 8;
constexpr size_t kVersionsSecond = 12;
constexpr size_t kVersionsIdText = 20;
constexpr size_t kVersionsSoftwareBuild = 40;
constexpr size_t kVersionsSecondBuild = 44;
constexpr size_t kVersionsModelText = 64;
// Manufacturer body.
constexpr size_t kManufacturerModelId = 16;
constexpr size_t kManufacturerModelName = 180;
constexpr size_t kManufacturerVersion = 308;
constexpr size_t kManufacturerSize = 312;

// Copies at most limit bytes and neither grows the body nor writes a terminator. The caller must
// first size the body to hold offset plus the copied length; the zeros after the text come from
// the caller's zero fill.
void putText(std::vector<uint8_t>& body, size_t offset, const std::string& text, size_t limit) {
    size_t length = std::min(text.size(), limit);
    std::memcpy(body.data() + offset, text.data(), length);
}

// The 8-byte head of every "Audinate" body: aud-version, aud-type, the query's value.
void putHead(std::vector<uint8_t>& body, uint16_t audVersion, uint16_t type, uint32_t value) {
    ddp_put_u16(body.data(), audVersion);
    ddp_put_u16(body.data() + 2, type);
    ddp_put_u32(body.data() + 4, value);
}

}  // namespace

std::optional<ConMonStandIn::DeviceMessage> ConMonStandIn::audinateAnswer(
    const Device& device, const ControlMessage& control) const {
    // The size check must come before the reads below, which take the type from offset 2 and the
    // value from offset 4 of the query's body.
    if (std::memcmp(control.vendorId.data, CONMON_VENDOR_ID_AUDINATE, 8) != 0 ||
        control.body.size() < CONMON_AUD_BODY_HEAD_SIZE) {
        return std::nullopt;
    }
    uint16_t type = ddp_get_u16(control.body.data() + 2);
    uint32_t value = ddp_get_u32(control.body.data() + 4);
    const AudinateInfo& info = device.audinate;
    DeviceMessage answer;
    // Set explicitly because a message without a vendor id goes out under the device's
    // manufacturer id. The channel keeps its default, status.
    answer.vendorId = idFromText(CONMON_VENDOR_ID_AUDINATE);
    if (type == kIdentify.query) {
        answer.body.assign(CONMON_AUD_BODY_HEAD_SIZE, 0);
        putHead(answer.body, info.audVersion, kIdentify.reply, value);
        answer.messageType = kIdentify.reply;
    } else if (type == kVersions.query) {
        // The extra byte leaves a zero after the model text: the default "Standin Model" has 13
        // characters, so the body is 64 + 13 + 1 = 78 bytes.
        answer.body.assign(kVersionsModelText + info.modelText.size() + 1, 0);
        putHead(answer.body, info.audVersion, kVersions.reply, value);
        ddp_put_u32(answer.body.data() + kVersionsSoftware, info.softwareVersion);
        ddp_put_u32(answer.body.data() + kVersionsSecond, info.secondVersion);
        // Longer texts are cut to 8 bytes, so the copy ends before offset 28 and cannot reach the
        // build number at 40.
        putText(answer.body, kVersionsIdText, info.idText, 8);
        ddp_put_u32(answer.body.data() + kVersionsSoftwareBuild, info.softwareBuild);
        ddp_put_u32(answer.body.data() + kVersionsSecondBuild, info.secondBuild);
        putText(answer.body, kVersionsModelText, info.modelText, info.modelText.size());
        answer.messageType = kVersions.reply;
    } else if (type == kManufacturer.query) {
        answer.body.assign(kManufacturerSize, 0);
        putHead(answer.body, info.audVersion, kManufacturer.reply, value);
        putText(answer.body, kManufacturerModelId, info.modelId, 8);
        // The limit is 308 - 180 - 1 = 127 bytes, so even a cut name keeps a zero before the
        // version at 308.
        putText(answer.body, kManufacturerModelName, info.modelName,
                kManufacturerVersion - kManufacturerModelName - 1);
        ddp_put_u32(answer.body.data() + kManufacturerVersion, info.productVersion);
        answer.messageType = kManufacturer.reply;
    } else {
        return std::nullopt;
    }
    // Padding only lengthens an answer: with a replySize of 200, a 78-byte versions body grows to
    // 200, while the 312-byte manufacturer body stays whole.
    if (answer.body.size() < info.replySize) answer.body.resize(info.replySize, 0);
    return answer;
}
