#pragma once

// A small reader of the two Audinate reply bodies that the decoder reads (versions and
// manufacturer information), so that the protocol library needs no Dante library. Every body
// starts with the Audinate head: aud-version (u16 at 0), aud-type (u16 at 2), a 32-bit value;
// all fields are big-endian. A field that lies outside the body reads as absent.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A version packed as major (bits 31-24), minor (bits 23-16) and build (bits 15-0), with the
// 32-bit build that bodies above aud-version 0x0700 carry beside it (else 0).
struct AudinateVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint16_t build = 0;
    std::uint32_t build32 = 0;
};

class AudinateBody {
public:
    explicit AudinateBody(std::span<const std::uint8_t> body) : body_(body) {}

    // The aud-type; 0 when the body is shorter than the head.
    std::uint16_t type() const;

    // Versions body: the software version (at 8, build at 40) and the second version (at 12,
    // build at 44); absent when a field to be read lies outside the body.
    std::optional<AudinateVersion> softwareVersion() const;
    std::optional<AudinateVersion> secondVersion() const;
    // The model text at 64 when the aud-version is above 0x070B, the text is not empty and
    // it ends inside the body.
    std::optional<std::string> versionsModelName() const;

    // Manufacturer body: the product version at 308, packed like AudinateVersion (0 when the
    // aud-version is below 0x0704 or the field lies outside the body).
    std::uint32_t manufacturerVersion() const;
    // The model name at 180 when the aud-version is above 0x0700 (non-empty, ending inside).
    std::optional<std::string> manufacturerModelName() const;
    // The model id: 8 characters at 16, not necessarily terminated.
    std::optional<std::string> manufacturerModelId() const;

private:
    bool holds(std::size_t offset, std::size_t size) const;
    std::uint16_t u16(std::size_t offset) const;
    std::uint32_t u32(std::size_t offset) const;
    std::optional<AudinateVersion> version(std::size_t offset, std::size_t buildOffset) const;
    std::optional<std::string> text(std::size_t offset) const;

    std::span<const std::uint8_t> body_;
};
