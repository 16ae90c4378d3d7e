#pragma once

// A port on 127.0.0.1 for a program the tests start, which binds it itself: it must be free for
// TCP and UDP alike, as a DNS server takes both, and a TCP socket in TIME_WAIT counts as taking
// it (a server's bind fails on one left by a short connection, even with SO_REUSEADDR).

#include <cstdint>

// `port` when given: that port when it is free for both, otherwise 0. Without it: a port the
// system picks that is free for both; 0 when none was found. Nothing holds the port afterwards.
std::uint16_t loopbackPortFreeForUdpAndTcp(std::uint16_t port = 0);
