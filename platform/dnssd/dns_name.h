#pragma once

// Domain names in their two forms: the dotted text of the DNS-SD interface (labels joined by
// dots, a literal dot or backslash inside a label escaped as "\." and "\\", any byte as "\DDD"
// in decimal) and the wire form of a DNS message (each label as its length byte and its bytes,
// a zero byte at the end). Names compare without regard to the case of ASCII letters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kDnsMaxLabel = 63;
inline constexpr std::size_t kDnsMaxName = 255;  // wire length, final zero included

// Appends the labels of one dotted text to wire (no final zero). A trailing dot is allowed;
// an empty label inside the text, an escape other than "\.", "\\" and "\DDD" (at most 255), an
// unfinished escape or a label of 64 bytes or more fails and leaves wire as it was.
bool appendDnsLabels(std::string_view text, std::string& wire);

// The wire form of a whole dotted name; false for a malformed text, an empty name or one
// longer than 255 bytes on the wire.
bool dnsNameFromText(std::string_view text, std::string& wire);

// The dotted text of a well-formed wire name, each label followed by a dot ("." for the root).
// Dots, backslashes and control bytes inside a label are escaped.
std::string dnsNameToText(std::string_view wire);

// Appends one label's bytes as dotted text: dots and backslashes escaped with a backslash,
// control bytes as "\DDD".
void appendEscapedLabel(std::string& text, std::string_view label);

// The name with ASCII letters lowered: the key under which names compare.
std::string dnsNameKey(std::string_view wire);

// Equal names, letters compared without case.
bool dnsNameEqual(std::string_view a, std::string_view b);

// The bytes of the first label of a wire name (empty for the root name): an instance name
// split from its service type.
std::string_view dnsNameFirstLabel(std::string_view wire);
