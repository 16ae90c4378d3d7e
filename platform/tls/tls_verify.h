// Certificate checks shared by the HTTPS client and the Domain Manager's TLS channel: a
// presented chain against the system's trust store or against given anchors, a certificate
// against a host name or address, and the public-key fingerprint used for pinning.
//
// Results are OpenSSL verification codes: 0 accepted, else one of the documented values
// (2 issuer unknown, 10 expired, 21 leaf signature unverifiable, 23 revoked, 27 untrusted,
// 29 subject/issuer mismatch, 34 unhandled critical extension, 62 host name mismatch,
// 1 anything else). Nothing here throws; the only state is the trust stores a caller reads
// once from its settings and keeps.
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tls/tls_trust_settings.h"

namespace TlsVerify {

struct X509Delete {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Delete>;
using Chain = std::vector<Certificate>;  // the presented chain, the server's own first

inline constexpr int kAccepted = 0;
inline constexpr int kUnspecified = 1;
inline constexpr int kUntrusted = 27;
inline constexpr int kHostMismatch = 62;

// Where a server's chain was accepted.
enum class TrustSource { kUnknown = 0, kSystemStore = 1, kBuiltInCa = 2 };

// Every certificate of a PEM text, in order; empty when the text holds none or any of them
// cannot be read.
Chain readPem(const std::string& pem);

struct StoreDelete {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using Store = std::unique_ptr<X509_STORE, StoreDelete>;

// The certificates of a PEM text as readPem gives them, read once per process and text:
// reading a certificate costs milliseconds in a fresh process (OpenSSL sets up its decoders on
// the first one), so a text that several clients use is read by the first that needs it.
// Usable from several threads at once.
std::shared_ptr<const Chain> sharedPem(const std::string& pem);

// True when the text holds a PEM certificate block ("-----BEGIN CERTIFICATE-----" up to its
// "-----END CERTIFICATE-----"). Looks at the text only; whether the certificate inside can be
// read shows when it is read (sharedPem).
bool hasPemCertificate(const std::string& pem);

// The trust stores of the settings: the system's store (a folder of hashed certificates or a
// bundle file) and the built-in CA, each read on its first use, not before: most runs never
// check a server, and reading costs milliseconds at start-up. Either is null when it cannot be
// read; checks against it then fail with 1. Usable from several threads at once.
class TrustStores {
public:
    explicit TrustStores(const TlsTrustSettings& settings);
    X509_STORE* system() const;
    X509_STORE* builtIn() const;

private:
    std::string systemPath_;
    std::string builtInPem_;
    mutable std::once_flag systemRead_;
    mutable std::once_flag builtInRead_;
    mutable Store system_;
    mutable Store builtIn_;
};

// The one TrustStores of the process for the settings' system store and CA text, so that the
// clients that use the same settings read each store once between them.
std::shared_ptr<const TrustStores> sharedTrustStores(const TlsTrustSettings& settings);

// The chain against exactly the anchors (none: 27). An empty chain: 1.
int verifyWithAnchors(const Chain& chain, const Chain& anchors);

// The chain against a store (TrustStores). An empty chain or no store: 1.
int verifyWithStore(const Chain& chain, X509_STORE* store);

// True only when the certificate names the host: an IPv4 or IPv6 address is compared with
// its addresses, any other text as a DNS name (with and without a trailing dot). An error
// inside OpenSSL is no match.
bool matchesHost(X509* certificate, const std::string& host);

// "sha256//" and the Base64 text of the SHA-256 digest of the certificate's public key
// (DER SubjectPublicKeyInfo): 52 characters. Nothing when the key cannot be encoded.
std::optional<std::string> fingerprint(X509* certificate);
std::optional<std::string> fingerprintOfPem(const std::string& pem);

// The chain the peer presented during a handshake, from inside a verification callback.
Chain presentedChain(X509_STORE_CTX* context);

// The HTTPS check: the chain against the system store, else against the built-in CA; the
// server's certificate must name the host either way. Sets *source (when given and still
// unknown) to where the chain was accepted.
int checkServer(const Chain& chain, const std::string& host, const TrustStores& stores,
                TrustSource* source);

// The channel's store-and-host check: the chain against the system store and the server's
// certificate against the host.
int checkSystemStoreAndHost(const Chain& chain, const std::string& host, const TrustStores& stores);

// The channel's pin: the server's own certificate must have the expected fingerprint; the
// chain above it is not looked at. depth is the certificate's place in the chain (0: the
// server's own).
int checkPinned(X509* certificate, int depth, const std::string& expected);

}  // namespace TlsVerify
