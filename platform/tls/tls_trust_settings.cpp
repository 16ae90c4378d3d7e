/*
 * Holds the built-in trust values as constants and copies them into a TlsTrustSettings on request.
 * Nothing is parsed here: the CA text is read as PEM when the built-in store is first needed, and
 * the pin is compared as plain text with the output of TlsVerify::fingerprint, so it must keep the
 * "sha256//" prefix and the same Base64 form.
 */
#include "platform/tls/tls_trust_settings.h"

namespace {

// The Domain Manager CA the program ships with (its certificate only).
constexpr char kBuiltInCaPem[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDYTCCAkmgAwIBAgIUexbcijgbkKNIo8edzMVSi0iwP/cwDQYJKoZIhvcNAQEL\n"
    "BQAwODERMA8GA1UECgwISGFyYnJvb2sxIzAhBgNVBAMMGkhhcmJyb29rIERvbWFp\n"
    "biBNYW5hZ2VyIENBMB4XDTI2MTIxMjIyMDM1OFoXDTQ2MTIwNzIyMDM1OFowODER\n"
    "MA8GA1UECgwISGFyYnJvb2sxIzAhBgNVBAMMGkhhcmJyb29rIERvbWFpbiBNYW5h\n"
    "Z2VyIENBMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAvDL0U6nKD2As\n"
    "K/eeNSwc8nrxGLDFSXGoAivYSiMaw3bqnKawuzYpdKpY4SmHek2yFhoT7X8bZ9II\n"
    "Ae5rc2mJEC0xs0eOs6UT7BoPPD2ILEAgdNF/dU6kzuRvSbK7o/EVjAMwNLOLKiv7\n"
    "qJwH3o46qCWi+bQ5PVMpAQ6KJdmwSA0zkHPreqdxI71mo0cNAYdINdZCnAKhQiJL\n"
    "NYh9I+BbQQhmQvlnM5OwoxY11LARU2gnUzGU+sckk+AeXRMvr8i+LrIy2zf1+jVo\n"
    "alA7e0egipzkQE//EKUOMxxnxv6Jj3I8rXYeVqDz2dWnSVDGCi+MYrcHTXQXp09W\n"
    "qtWgav/KnQIDAQABo2MwYTAdBgNVHQ4EFgQUNwJcJh91Gq6Gwx6UpaJEr8TvoAEw\n"
    "HwYDVR0jBBgwFoAUNwJcJh91Gq6Gwx6UpaJEr8TvoAEwDwYDVR0TAQH/BAUwAwEB\n"
    "/zAOBgNVHQ8BAf8EBAMCAQYwDQYJKoZIhvcNAQELBQADggEBAFd9rTR9gzJyTpgr\n"
    "9KlW1RVOZWV0JhuAz1gEuxDjw2jR04p6bOyynxF0DFQMKGd08K9qR9ge7PmzcVMR\n"
    "aQC3D9gSN5TIu6jLHuFFjYmhWwy3XO6dAWitrN0IH69AiOmM0M3CNxKq/c1eFZgB\n"
    "yIKXSy8l5tJ/zIwKBLNG7JObaHquNFOrvPYRDQ3VhCKHqLPxdfJ1q1iTXyCyviF9\n"
    "X+cf31s+oUB/iZDLF+hqc+aCQ2TY3ABbi5g9wyUaz/USpIl/oMfetd+YqrKmm0IU\n"
    "sOrvgHzLua29YwrV1Mr+DahpMVQWcQMnO2ALmMCpddZRf5ad8uTyjLkXeMuhGU5H\n"
    "Zk9MKZM=\n"
    "-----END CERTIFICATE-----\n";

// The key of the Domain Manager server the program knows by its fingerprint.
constexpr char kPinnedFingerprint[] = "sha256//sk33WsVzNy4ap99tjOqXmZoQiIgvNSBAHx8fA6yhGqk=";

// TrustStores::system() asks stat whether this is a folder and picks the loader by that, so a
// bundle file's path works as well.
constexpr char kSystemStore[] = "/etc/ssl/certs";

}  // namespace

TlsTrustSettings TlsTrustSettings::defaults() {
    // The values follow the member order of the struct. All three are strings, so a swapped pair
    // would still compile.
    return {kBuiltInCaPem, kPinnedFingerprint, kSystemStore};
}
