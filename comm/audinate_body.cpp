#include "comm/audinate_body.h"

#include <algorithm>

namespace {

constexpr std::size_t HeadSize = 8;

constexpr std::size_t VersionsSoftwareVersion = 8;
constexpr std::size_t VersionsSecondVersion = 12;
constexpr std::size_t VersionsSoftwareBuild = 40;
constexpr std::size_t VersionsSecondBuild = 44;
constexpr std::size_t VersionsModelName = 64;
constexpr std::uint16_t VersionsBuildsAfter = 0x0700;
constexpr std::uint16_t VersionsModelNameAfter = 0x070B;

constexpr std::size_t ManufacturerModelId = 16;
constexpr std::size_t ManufacturerModelName = 180;
constexpr std::size_t ManufacturerVersion = 308;
constexpr std::uint16_t ManufacturerModelNameAfter = 0x0700;
constexpr std::uint16_t ManufacturerVersionFrom = 0x0704;

constexpr std::size_t ModelIdSize = 8;

}  // namespace

bool AudinateBody::holds(std::size_t offset, std::size_t size) const {
    return offset <= body_.size() && size <= body_.size() - offset;
}

std::uint16_t AudinateBody::u16(std::size_t offset) const {
    return static_cast<std::uint16_t>(body_[offset] << 8 | body_[offset + 1]);
}

std::uint32_t AudinateBody::u32(std::size_t offset) const {
    return static_cast<std::uint32_t>(u16(offset)) << 16 | u16(offset + 2);
}

std::uint16_t AudinateBody::type() const {
    return body_.size() >= HeadSize ? u16(2) : 0;
}

std::optional<AudinateVersion> AudinateBody::version(std::size_t offset,
                                                     std::size_t buildOffset) const {
    const bool hasBuild = holds(0, 2) && u16(0) > VersionsBuildsAfter;
    if (!holds(offset, 4) || (hasBuild && !holds(buildOffset, 4))) return std::nullopt;
    const std::uint32_t packed = u32(offset);
    return AudinateVersion{static_cast<std::uint8_t>(packed >> 24),
                           static_cast<std::uint8_t>(packed >> 16),
                           static_cast<std::uint16_t>(packed), hasBuild ? u32(buildOffset) : 0};
}

std::optional<AudinateVersion> AudinateBody::softwareVersion() const {
    return version(VersionsSoftwareVersion, VersionsSoftwareBuild);
}

std::optional<AudinateVersion> AudinateBody::secondVersion() const {
    return version(VersionsSecondVersion, VersionsSecondBuild);
}

std::optional<std::string> AudinateBody::text(std::size_t offset) const {
    if (offset >= body_.size() || body_[offset] == 0) return std::nullopt;
    const auto end = std::find(body_.begin() + static_cast<std::ptrdiff_t>(offset), body_.end(), 0);
    if (end == body_.end()) return std::nullopt;
    return std::string(body_.begin() + static_cast<std::ptrdiff_t>(offset), end);
}

std::optional<std::string> AudinateBody::versionsModelName() const {
    if (!holds(0, 2) || u16(0) <= VersionsModelNameAfter) return std::nullopt;
    return text(VersionsModelName);
}

std::uint32_t AudinateBody::manufacturerVersion() const {
    if (!holds(0, 2) || u16(0) < ManufacturerVersionFrom || !holds(ManufacturerVersion, 4)) return 0;
    return u32(ManufacturerVersion);
}

std::optional<std::string> AudinateBody::manufacturerModelName() const {
    if (!holds(0, 2) || u16(0) <= ManufacturerModelNameAfter) return std::nullopt;
    return text(ManufacturerModelName);
}

std::optional<std::string> AudinateBody::manufacturerModelId() const {
    if (!holds(ManufacturerModelId, ModelIdSize)) return std::nullopt;
    const auto* first = body_.data() + ManufacturerModelId;
    return std::string(first, std::find(first, first + ModelIdSize, 0));
}
