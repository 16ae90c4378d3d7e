// What the interface list reads from the system's text files: the interface folders of
// /sys/class/net, the resolver configuration and the routing table. Each reader takes its
// folder or text, so it can be pointed at a prepared copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dante/runtime/aud_error.h"

// Kind of the interface whose folder is given (/sys/class/net/<name>), in this order:
// loopback (flag IFF_LOOPBACK), wireless (a "wireless" or "phy80211" entry), FireWire (type
// 24), Bluetooth ("DEVTYPE=bluetooth" in "uevent"), virtual (no "device" entry), else other.
uint32_t aud_sysfs_interface_kind(const char* folder, unsigned interface_flags);

// Operationally up: "operstate" is "up", or "unknown" (loopback and many virtual drivers)
// with the flags IFF_UP and IFF_RUNNING set.
bool aud_sysfs_interface_up(const char* folder, unsigned interface_flags);

// The link speed in Mbit/s from "speed"; the read failure mapped, NODATA for an unknown
// (negative) speed.
aud_error aud_sysfs_interface_speed(const char* folder, uint32_t* mbits);

// The interface alias ("ifalias") into out; empty when there is none.
void aud_sysfs_interface_alias(const char* folder, char* out, size_t size);

// From resolver configuration text: the first IPv4 "nameserver" (network order, 0 when
// none) and the "domain", or else the first "search" entry.
void aud_resolver_parse(const char* text, uint32_t* server, char* suffix, size_t suffix_size);

// From routing table text (/proc/net/route): the gateway (network order) of the first
// default route through the interface.
bool aud_route_default_gateway(const char* text, const char* interface_name, uint32_t* gateway);

// Reads a small text file whole into out (terminated); the length, or -1 with errno set.
long aud_read_text_file(const char* path, char* out, size_t size);
