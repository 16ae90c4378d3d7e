#pragma once

// Certificates for the TLS tests, made afresh by OpenSSL when a test starts and written to a
// temporary folder that is removed afterwards: nothing secret is kept in the repository.
//
// Two authorities: the "system" CA (the tests' system trust store, a bundle file) and the
// "built-in" CA (given as the built-in CA setting). Server certificates name localhost,
// 127.0.0.1 and ::1 unless the variant says otherwise.

#include <map>
#include <memory>
#include <string>

#include "platform/tls/tls_trust_settings.h"
#include "platform/tls/tls_verify.h"

class TestPki {
public:
    enum class Server {
        kTrusted,      // issued by the system CA
        kBuiltInOnly,  // issued by the built-in CA
        kUntrusted,    // self-signed
        kExpired,      // issued by the system CA, expired yesterday
        kOtherKey,     // issued by the system CA, with a key of its own (a pin mismatch)
        kWrongHost,    // issued by the system CA for another host name
    };

    struct Files {
        std::string certificate;  // the server's certificate and its issuer, PEM
        std::string key;          // the server's private key, PEM
        std::string leafPem;      // the server's certificate alone
    };

    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    bool ok() const { return ok_; }
    const Files& server(Server which) const { return servers_.at(which); }
    // Trust settings of the tests: the system store is the system CA's bundle, the built-in
    // CA the second authority, the pinned fingerprint that of the trusted server's key.
    const TlsTrustSettings& settings() const { return settings_; }
    // The stores of those settings, read once.
    const TlsVerify::TrustStores& stores() const { return *stores_; }
    const std::string& folder() const { return folder_; }

private:
    bool ok_ = false;
    std::string folder_;
    std::map<Server, Files> servers_;
    TlsTrustSettings settings_;
    std::unique_ptr<TlsVerify::TrustStores> stores_;
};
