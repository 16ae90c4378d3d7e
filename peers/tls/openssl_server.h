#pragma once

// `openssl s_server` on 127.0.0.1, serving one certificate and key: a real TLS server that
// no one here wrote, for the checks of the TLS channel and of the HTTPS path. With www set
// it answers GET requests with the files of the given folder (-WWW). It is stopped when the
// object goes. It listens on a port the system picks when it binds (no moment in which another
// process could take it). port() is 0 when it could not be started; why() says why: that it is
// not installed, or what openssl said.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class OpensslServer {
public:
    OpensslServer(const std::string& certificateFile, const std::string& keyFile,
                  const std::string& folder, bool www);
    // A server that presents no certificate at all (anonymous ciphers, TLS 1.2): an empty
    // chain.
    static OpensslServer withoutCertificate(const std::string& folder, bool www);
    ~OpensslServer();
    OpensslServer(const OpensslServer&) = delete;
    OpensslServer& operator=(const OpensslServer&) = delete;

    // Whether the openssl program is there: a test skips without it, and fails when it is there
    // and does not start.
    bool installed() const { return installed_; }
    uint16_t port() const { return port_; }
    const std::string& why() const { return why_; }

private:
    OpensslServer(const std::vector<std::string>& options, const std::string& folder);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
    bool installed_ = true;
    std::string why_;
};
