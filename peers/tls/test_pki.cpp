/*
 * Builds a small set of certificates in memory and lays them out as PEM files for servers and
 * trust stores. The constructor makes the keys, then the two authorities, then one server
 * certificate per row of a table, and last the trust settings that refer to them. Each step needs
 * the one before, and a failure that is checked returns early with ok_ still false. The stores
 * exist only after the whole run, so ok() must be checked before stores() is used.
 */
#include "peers/tls/test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

struct KeyDelete {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDelete>;
using TlsVerify::Certificate;

// Null when OpenSSL could not make the key; the constructor checks all four keys before it uses
// one.
Key newKey() {
    return Key(EVP_EC_gen("P-256"));
}

std::string pemOf(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory, so the text is copied before BIO_free().
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

std::string pemOf(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the key is written unencrypted, so a server can load it without
    // a prompt.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives OpenSSL the certificates that some values are computed from, such as
    // "hash" for the subject key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext() adds a copy at the end of the list, so the extension made here is still ours
    // to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for the subject's key, signed by the issuer (itself when none is given).
Certificate issue(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                  bool authority, const char* altNames, long fromDays, long toDays, long serial) {
    Certificate certificate(X509_new());
    // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Offsets from now in seconds: -1 day is -86400, so the certificate is valid at once, and -3
    // to -1 gives one that ran out a day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), toDays * 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // For a self-signed certificate the signer is the certificate itself, so its subject must be
    // filled in before it is copied as the issuer name.
    X509* signer = issuer != nullptr ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (authority) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), signer, NID_subject_alt_name, altNames);
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The identifier is a hash of the public key, so the key must have been set by now.
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    // The signature covers all the fields above: anything changed after this line would make it
    // invalid.
    X509_sign(certificate.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return certificate;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

TestPki::TestPki() {
    char pattern[] = "/tmp/velmora-pki-XXXXXX";
    // mkdtemp() writes the name it chose over the X characters, so the pattern has to be a
    // writable array.
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    const Key systemKey = newKey();
    const Key builtInKey = newKey();
    const Key serverKey = newKey();
    const Key otherKey = newKey();
    if (!systemKey || !builtInKey || !serverKey || !otherKey) return;
    const Certificate systemCa = issue("Velmora Test System CA", systemKey.get(), nullptr, nullptr,
                                       true, nullptr, -1, 30, 1);
    const Certificate builtInCa = issue("Velmora Test Built-in CA", builtInKey.get(), nullptr,
                                        nullptr, true, nullptr, -1, 30, 2);
    const char* local = "DNS:localhost,IP:127.0.0.1,IP:::1";

    // The pointers are borrowed from the keys and authorities above, which live until the
    // constructor returns. A null issuer makes the certificate self-signed.
    struct Plan {
        Server which;
        EVP_PKEY* key;
        X509* issuer;
        EVP_PKEY* issuerKey;
        const char* altNames;
        long from;
        long to;
    };
    const Plan plans[] = {
        {Server::kTrusted, serverKey.get(), systemCa.get(), systemKey.get(), local, -1, 30},
        {Server::kBuiltInOnly, serverKey.get(), builtInCa.get(), builtInKey.get(), local, -1, 30},
        {Server::kUntrusted, serverKey.get(), nullptr, nullptr, local, -1, 30},
        {Server::kExpired, serverKey.get(), systemCa.get(), systemKey.get(), local, -3, -1},
        {Server::kOtherKey, otherKey.get(), systemCa.get(), systemKey.get(), local, -1, 30},
        {Server::kWrongHost, serverKey.get(), systemCa.get(), systemKey.get(),
         "DNS:elsewhere.invalid", -1, 30},
    };
    long serial = 10;
    for (const Plan& plan : plans) {
        // The serial is raised before use: the authorities have 1 and 2, the servers 11 to 16, so
        // no issuer gives one number twice.
        const Certificate leaf = issue("localhost", plan.key, plan.issuer, plan.issuerKey, false,
                                       plan.altNames, plan.from, plan.to, ++serial);
        const std::string name = folder_ + "/server" + std::to_string(static_cast<int>(plan.which));
        Files files{name + ".pem", name + ".key", pemOf(leaf.get())};
        // The server's own certificate comes first and its issuer after it, the order in which a
        // TLS server sends its chain. A self-signed one stands alone.
        const std::string chain = files.leafPem + (plan.issuer ? pemOf(plan.issuer) : "");
        if (!writeFile(files.certificate, chain) || !writeFile(files.key, pemOf(plan.key))) return;
        servers_[plan.which] = files;
    }
    const std::string systemStore = folder_ + "/system-store.pem";
    if (!writeFile(systemStore, pemOf(systemCa.get()))) return;
    settings_.builtInCaPem = pemOf(builtInCa.get());
    settings_.systemStore = systemStore;
    // Without a fingerprint the value is empty, and ok_ below stays false.
    settings_.pinnedFingerprint =
        TlsVerify::fingerprintOfPem(servers_[Server::kTrusted].leafPem).value_or("");
    stores_ = std::make_unique<TlsVerify::TrustStores>(settings_);
    ok_ = !settings_.pinnedFingerprint.empty();
}

TestPki::~TestPki() {
    if (folder_.empty()) return;
    std::error_code ignored;
    // The error_code form reports a failure instead of throwing, which a destructor must not do.
    std::filesystem::remove_all(folder_, ignored);
}
