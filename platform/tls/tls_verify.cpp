/*
 * Judges server certificates by building a path from the presented chain to a trust store, then
 * comparing the leaf with a host name, an address or a pinned key. The check functions at the end
 * combine the smaller steps: TrustStores supplies lazily read stores, verifyInStore runs OpenSSL
 * and narrows its code, and matchesHost looks at the leaf. Chains own their certificates, while
 * stores and contexts are passed as borrowed pointers. PEM texts and stores are cached for the
 * whole process behind mutexes, so repeated checks do not read them again.
 */
#include "platform/tls/tls_verify.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <regex>
#include <string_view>

namespace TlsVerify {
namespace {

struct StoreContextDelete {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the stack alone, not the certificates in it: those still belong to the Chain they were
// taken from. Freeing them here as well would release them twice.
struct StackDelete {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
struct BioDelete {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Stack = std::unique_ptr<STACK_OF(X509), StackDelete>;

const std::regex& ipv4Form() {
    static const std::regex form(
        "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$");
    return form;
}

// Covers eight full groups and several shortened forms, such as "2001:db8::1". It does not count
// the groups on both sides of "::" together, so inet_pton decides here too.
const std::regex& ipv6Form() {
    static const std::regex form(
        "^([0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4}$|^([0-9a-fA-F]{1,4}:){0,6}:([0-9a-fA-F]{1,4}:){0,"
        "6}[0-9a-fA-F]{1,4}$|^([0-9a-fA-F]{1,4}:){0,7}:$|^:([0-9a-fA-F]{1,4}:){0,7}$");
    return form;
}

// OpenSSL's codes narrowed to the documented set: an issuer that is not trusted, whether
// the chain ends in a self-signed certificate or nowhere, is "untrusted".
int documented(int code) {
    // For example, 18, 19 and 20 (self-signed leaf, self-signed certificate in the chain, no local
    // issuer) all become 27, while 9 (not yet valid) is outside the set and becomes 1. checkServer
    // relies on 27 meaning "no trusted issuer" when it picks between two results.
    switch (code) {
        case X509_V_OK:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_REVOKED:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_SUBJECT_ISSUER_MISMATCH:
        case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
        case X509_V_ERR_HOSTNAME_MISMATCH:
            return code;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            return kUntrusted;
        default:
            return kUnspecified;
    }
}

// Callers make sure that the chain has a non-null first certificate. A failure to set up the check
// gives kUnspecified, so it cannot pass for an acceptance.
int verifyInStore(const Chain& chain, X509_STORE* store) {
    // Declared before the context, which points to it, so that the context is destroyed first.
    Stack untrusted(sk_X509_new_null());
    std::unique_ptr<X509_STORE_CTX, StoreContextDelete> context(X509_STORE_CTX_new());
    if (!untrusted || !context) return kUnspecified;
    // Starts at 1 because the leaf is handed over separately below. The rest are only candidates
    // for building the path; being sent by the server does not make them anchors.
    for (size_t i = 1; i < chain.size(); ++i) {
        if (sk_X509_push(untrusted.get(), chain[i].get()) == 0) return kUnspecified;
    }
    if (X509_STORE_CTX_init(context.get(), store, chain[0].get(), untrusted.get()) != 1) {
        std::printf("%s: Failed to initialize verification context\n", "verifyOpenSsl");
        return kUnspecified;
    }
    // Without a purpose, a certificate limited to other uses, such as client authentication, could
    // pass as a server's.
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    if (X509_verify_cert(context.get()) == 1) return kAccepted;
    // Read while the context still exists. The log shows OpenSSL's own code and the caller gets
    // the narrowed one, so a logged 20 is returned as 27.
    const int code = X509_STORE_CTX_get_error(context.get());
    std::printf("%s: Certificate verification failed: %s (%d)\n", "verifyOpenSsl",
                X509_verify_cert_error_string(code), code);
    return documented(code);
}

bool matchesName(X509* certificate, const std::string& name) {
    // OpenSSL answers 1 for a match, 0 for none and a negative value for an error. Testing for
    // nonzero would turn errors into matches.
    return X509_check_host(certificate, name.data(), name.size(), 0, nullptr) == 1;
}

}  // namespace

Chain readPem(const std::string& pem) {
    Chain chain;
    // The BIO reads the string's own bytes without copying them, so pem must outlive it.
    std::unique_ptr<BIO, BioDelete> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return {};
    // Each call returns a new certificate that the caller owns, and the Chain takes it over.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        chain.emplace_back(certificate);
    }
    // OpenSSL's error queue belongs to the thread. An entry left there could be blamed on a later
    // TLS call, since SSL_get_error looks at the queue.
    ERR_clear_error();  // the read past the last certificate
    return chain;
}

int verifyWithAnchors(const Chain& chain, const Chain& anchors) {
    if (chain.empty() || !chain[0]) {
        std::printf("%s: Invalid input parameters\n", "verifyOpenSsl");
        return kUnspecified;
    }
    if (anchors.empty()) return kUntrusted;
    Store store(X509_STORE_new());
    if (!store) {
        std::printf("%s: Failed to create X509 store\n", "verifyOpenSsl");
        return kUnspecified;
    }
    for (const Certificate& anchor : anchors) {
        // The store takes its own reference, so the anchors stay owned by the caller and both
        // sides release theirs independently.
        if (X509_STORE_add_cert(store.get(), anchor.get()) != 1) {
            std::printf("%s: Failed to add anchor certificate to store\n", "verifyOpenSsl");
            return kUnspecified;
        }
    }
    return verifyInStore(chain, store.get());
}

std::shared_ptr<const Chain> sharedPem(const std::string& pem) {
    // Kept to the end of the process and never freed: OpenSSL may be torn down at exit
    // before a static container would free its certificates.
    static std::mutex& lock = *new std::mutex;
    static auto& read = *new std::map<std::string, std::shared_ptr<const Chain>, std::less<>>;
    const std::lock_guard<std::mutex> guard(lock);
    // The whole text is the key. A new entry starts as a null pointer and is filled under the same
    // lock, so a second thread waits for the result instead of parsing again. An empty chain is
    // kept like any other result.
    auto [found, added] = read.try_emplace(pem);
    if (added) found->second = std::make_shared<const Chain>(readPem(pem));
    return found->second;
}

bool hasPemCertificate(const std::string& pem) {
    constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    const std::size_t begin = pem.find(kBegin);
    // The end marker is searched for only behind the begin marker, so a text with the two in
    // reverse order does not count.
    return begin != std::string::npos && pem.find(kEnd, begin + kBegin.size()) != std::string::npos;
}

TrustStores::TrustStores(const TlsTrustSettings& settings)
    : systemPath_(settings.systemStore), builtInPem_(settings.builtInCaPem) {}

X509_STORE* TrustStores::system() const {
    // A failed read also uses up the flag: system_ then stays null for the life of this object and
    // the path is not tried again.
    std::call_once(systemRead_, [this] {
        Store store(X509_STORE_new());
        struct stat info {};
        const char* path = systemPath_.c_str();
        // A path that stat cannot find counts as a file. Loading it then fails and leaves the
        // store null.
        const bool folder = ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
        if (store && (folder ? X509_STORE_load_path(store.get(), path)
                             : X509_STORE_load_file(store.get(), path)) == 1) {
            system_ = std::move(store);
        }
        ERR_clear_error();
    });
    return system_.get();
}

X509_STORE* TrustStores::builtIn() const {
    std::call_once(builtInRead_, [this] {
        const std::shared_ptr<const Chain> anchors = sharedPem(builtInPem_);
        Store store(X509_STORE_new());
        // All or nothing: an empty PEM text or one anchor that cannot be added leaves builtIn_
        // null, which checkServer takes as having no built-in CA.
        bool added = store && !anchors->empty();
        for (const Certificate& anchor : *anchors) {
            if (added && X509_STORE_add_cert(store.get(), anchor.get()) != 1) added = false;
        }
        if (added) builtIn_ = std::move(store);
        ERR_clear_error();
    });
    return builtIn_.get();
}

// The pinned fingerprint is not part of the key because TrustStores does not use it: settings that
// differ only in the pin share one object. Creating it under the lock is cheap, as the constructor
// only copies two strings.
std::shared_ptr<const TrustStores> sharedTrustStores(const TlsTrustSettings& settings) {
    static std::mutex& lock = *new std::mutex;
    static auto& made = *new std::map<std::string, std::shared_ptr<const TrustStores>, std::less<>>;
    const std::lock_guard<std::mutex> guard(lock);
    // A path holds no NUL, so the two texts joined by one are told apart.
    auto [found, added] = made.try_emplace(settings.systemStore + '\0' + settings.builtInCaPem);
    if (added) found->second = std::make_shared<const TrustStores>(settings);
    return found->second;
}

int verifyWithStore(const Chain& chain, X509_STORE* store) {
    if (chain.empty() || !chain[0] || store == nullptr) return kUnspecified;
    return verifyInStore(chain, store);
}

bool matchesHost(X509* certificate, const std::string& host) {
    if (certificate == nullptr || host.empty()) return false;
    // Sixteen bytes hold an IPv6 address; an IPv4 address fills the first four.
    unsigned char address[16];
    if (std::regex_match(host, ipv4Form())) {
        // A text in address form is settled here. If it does not parse or the certificate lacks
        // it, the answer is false, with no second try as a DNS name.
        return inet_pton(AF_INET, host.c_str(), address) == 1 &&
               X509_check_ip(certificate, address, 4, 0) == 1;
    }
    // The IPv6 form misses the compressed forms that start with "::" and end in a group
    // ("::1"), which the system's parser knows.
    if (std::regex_match(host, ipv6Form()) || inet_pton(AF_INET6, host.c_str(), address) == 1) {
        return inet_pton(AF_INET6, host.c_str(), address) == 1 &&
               X509_check_ip(certificate, address, 16, 0) == 1;
    }
    // The same host with the final dot toggled: "example.org" gives "example.org." and the
    // reverse. A host of "." leaves an empty text, which is skipped below.
    const std::string other = host.back() == '.' ? host.substr(0, host.size() - 1) : host + '.';
    return (!other.empty() && matchesName(certificate, other)) || matchesName(certificate, host);
}

std::optional<std::string> fingerprint(X509* certificate) {
    if (certificate == nullptr) return std::nullopt;
    // A borrowed pointer: the key belongs to the certificate and must not be freed here.
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr) return std::nullopt;
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the buffer itself, hence the OPENSSL_free after hashing.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) return std::nullopt;
    unsigned char digest[32];
    unsigned int digestLength = 0;
    const bool hashed = EVP_Digest(der, static_cast<size_t>(length), digest, &digestLength,
                                   EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    if (!hashed || digestLength != sizeof digest) return std::nullopt;
    // Base64 turns 32 bytes into 44 characters, four for each started group of three, and
    // EVP_EncodeBlock adds a NUL, which the string concatenation below needs.
    char base64[45];
    if (EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64), digest, sizeof digest) != 44) {
        return std::nullopt;
    }
    return std::string("sha256//") + base64;
}

std::optional<std::string> fingerprintOfPem(const std::string& pem) {
    const Chain chain = readPem(pem);
    if (chain.empty()) return std::nullopt;
    return fingerprint(chain[0].get());
}

// The context only lends its certificates, so each gets an extra reference before a Chain, which
// frees what it holds, takes it. The leaf goes first because the checks read chain[0] as the
// server's own certificate.
Chain presentedChain(X509_STORE_CTX* context) {
    Chain chain;
    STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context);
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    if (leaf == nullptr) return chain;
    X509_up_ref(leaf);
    chain.emplace_back(leaf);
    for (int i = 0; sent != nullptr && i < sk_X509_num(sent); ++i) {
        X509* certificate = sk_X509_value(sent, i);
        if (X509_cmp(certificate, leaf) == 0) continue;  // the leaf is sent first
        X509_up_ref(certificate);
        chain.emplace_back(certificate);
    }
    return chain;
}

int checkServer(const Chain& chain, const std::string& host, const TrustStores& stores,
                TrustSource* source) {
    if (chain.empty()) return kUnspecified;
    // Runs only once a store has accepted the chain. A wrong host found after the system store's
    // acceptance ends the check, and the built-in CA is not tried.
    const auto accept = [&](TrustSource where) {
        if (!matchesHost(chain[0].get(), host)) return kHostMismatch;
        if (source != nullptr && *source == TrustSource::kUnknown) *source = where;
        return kAccepted;
    };
    // Kept for the final choice: if this gives 10 (expired) and the built-in CA gives 27, the
    // result is 10; if this gives 27 and the built-in CA 10, the result is also 10.
    const int system = verifyWithStore(chain, stores.system());
    if (system == kAccepted) return accept(TrustSource::kSystemStore);
    // No built-in CA: nothing anchors the fallback.
    const int builtIn =
        stores.builtIn() != nullptr ? verifyWithStore(chain, stores.builtIn()) : kUntrusted;
    if (builtIn == kAccepted) return accept(TrustSource::kBuiltInCa);
    // "Untrusted" from the built-in CA says less than what the system store found.
    return builtIn == kUntrusted ? system : builtIn;
}

int checkSystemStoreAndHost(const Chain& chain, const std::string& host,
                            const TrustStores& stores) {
    if (chain.empty()) return kUnspecified;
    const int system = verifyWithStore(chain, stores.system());
    // A chain error is reported before the host is looked at, so kHostMismatch implies that the
    // chain itself was accepted. There is no fallback to the built-in CA here.
    if (system != kAccepted) return system;
    return matchesHost(chain[0].get(), host) ? kAccepted : kHostMismatch;
}

int checkPinned(X509* certificate, int depth, const std::string& expected) {
    // Certificates above the leaf pass without a look, so a callback that runs for each
    // certificate of a chain is decided by depth 0 alone.
    if (depth > 0) return kAccepted;
    const std::optional<std::string> actual = fingerprint(certificate);
    if (!actual) {
        std::printf("get_x509_fingerprint failed...\n");
        return kUntrusted;
    }
    // An exact text comparison, so the prefix, letter case and Base64 padding of the expected
    // value all count.
    if (*actual == expected) {
        std::fprintf(stderr, "Fingerprint matched (%s).\n", actual->c_str());
        return kAccepted;
    }
    std::fprintf(stderr, "Fingerprint mismatch (expected=%s, actual=%s)\n", expected.c_str(),
                 actual->c_str());
    return kUntrusted;
}

}  // namespace TlsVerify
