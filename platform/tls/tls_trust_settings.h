// The trust material of the Domain Manager connections: the built-in CA certificate (the
// anchor of the TLS channel and of the HTTPS fallback check), the built-in pinned
// fingerprint of a server key known to the program, and where the system's trust store is.
// They are settings: the defaults are the values the program ships with, and a deployment
// or a test may give others.
#pragma once

#include <string>

struct TlsTrustSettings {
    std::string builtInCaPem;
    std::string pinnedFingerprint;
    std::string systemStore;  // a folder of hashed certificates or one bundle file

    // The values the program ships with.
    static TlsTrustSettings defaults();
};
