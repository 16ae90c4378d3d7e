/*
 * Decodes fields from the raw bytes of an Audinate reply at fixed offsets. The public getters
 * check the aud-version where a field depends on it, then read through the private helpers, which
 * work on a span and not a copy, so the bytes must outlive the reader. Nothing is cached or
 * changed, so the getters may be called in any order. They don't look at the aud-type: the caller
 * has to compare type() first, or one body's offsets are applied to the other's bytes.
 */
#include "comm/audinate_body.h"

#include <algorithm>

namespace {

constexpr std::size_t kHeadSize = 8;

constexpr std::size_t kVersionsSoftwareVersion = 8;
constexpr std::size_t kVersionsSecondVersion = 12;
constexpr std::size_t kVersionsSoftwareBuild = 40;
constexpr std::size_t kVersionsSecondBuild = 44;
constexpr std::size_t kVersionsModelName = 64;
// The "After" limits are exclusive and the "From" limit below is inclusive; the comparisons in the
// getters depend on that difference.
constexpr std::uint16_t kVersionsBuildsAfter = 0x0700;
constexpr std::uint16_t kVersionsModelNameAfter = 0x070B;

constexpr std::size_t kManufacturerModelId = 16;
constexpr std::size_t kManufacturerModelName = 180;
constexpr std::size_t kManufacturerVersion = 308;
constexpr std::uint16_t kManufacturerModelNameAfter = 0x0700;
constexpr std::uint16_t kManufacturerVersionFrom = 0x0704;

constexpr std::size_t kModelIdSize = 8;

}  // namespace

bool AudinateBody::holds(std::size_t offset, std::size_t size) const {
    // Testing the offset first keeps the subtraction from wrapping below zero; offset + size is
    // never formed, so it cannot overflow either.
    return offset <= body_.size() && size <= body_.size() - offset;
}

// Unchecked, like u32: callers must have asked holds() about the whole field.
std::uint16_t AudinateBody::u16(std::size_t offset) const {
    return static_cast<std::uint16_t>(body_[offset] << 8 | body_[offset + 1]);
}

std::uint32_t AudinateBody::u32(std::size_t offset) const {
    return static_cast<std::uint32_t>(u16(offset)) << 16 | u16(offset + 2);
}

std::uint16_t AudinateBody::type() const {
    return body_.size() >= kHeadSize ? u16(2) : 0;
}

std::optional<AudinateVersion> AudinateBody::version(std::size_t offset,
                                                     std::size_t buildOffset) const {
    // At aud-version 0x0700 the build is not read and stays 0; from 0x0701 on, a body too short
    // for it makes the whole version absent.
    const bool hasBuild = holds(0, 2) && u16(0) > kVersionsBuildsAfter;
    if (!holds(offset, 4) || (hasBuild && !holds(buildOffset, 4))) return std::nullopt;
    // For example, 0x04020003 gives major 4, minor 2, build 3.
    const std::uint32_t packed = u32(offset);
    return AudinateVersion{static_cast<std::uint8_t>(packed >> 24),
                           static_cast<std::uint8_t>(packed >> 16),
                           static_cast<std::uint16_t>(packed), hasBuild ? u32(buildOffset) : 0};
}

std::optional<AudinateVersion> AudinateBody::softwareVersion() const {
    return version(kVersionsSoftwareVersion, kVersionsSoftwareBuild);
}

std::optional<AudinateVersion> AudinateBody::secondVersion() const {
    return version(kVersionsSecondVersion, kVersionsSecondBuild);
}

std::optional<std::string> AudinateBody::text(std::size_t offset) const {
    if (offset >= body_.size() || body_[offset] == 0) return std::nullopt;
    const auto end = std::find(body_.begin() + static_cast<std::ptrdiff_t>(offset), body_.end(), 0);
    // Without a zero byte the text may be cut off, so it is dropped rather than returned in part.
    if (end == body_.end()) return std::nullopt;
    return std::string(body_.begin() + static_cast<std::ptrdiff_t>(offset), end);
}

std::optional<std::string> AudinateBody::versionsModelName() const {
    if (!holds(0, 2) || u16(0) <= kVersionsModelNameAfter) return std::nullopt;
    return text(kVersionsModelName);
}

std::uint32_t AudinateBody::manufacturerVersion() const {
    if (!holds(0, 2) || u16(0) < kManufacturerVersionFrom || !holds(kManufacturerVersion, 4))
        return 0;
    return u32(kManufacturerVersion);
}

std::optional<std::string> AudinateBody::manufacturerModelName() const {
    if (!holds(0, 2) || u16(0) <= kManufacturerModelNameAfter) return std::nullopt;
    return text(kManufacturerModelName);
}

std::optional<std::string> AudinateBody::manufacturerModelId() const {
    if (!holds(kManufacturerModelId, kModelIdSize)) return std::nullopt;
    const auto* first = body_.data() + kManufacturerModelId;
    // The search stops after 8 characters if there is no zero byte; a leading zero gives an empty
    // string, not an absent one.
    return std::string(first, std::find(first, first + kModelIdSize, 0));
}
