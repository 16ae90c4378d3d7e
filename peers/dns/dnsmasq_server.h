#pragma once
// dnsmasq (Debian package dnsmasq-base) on 127.0.0.1 and a port of its own, answering only
// from the records it is given: a real DNS server for the unicast DNS client. It forwards
// nothing (no upstream servers) and is stopped when the object goes. Its port is free for UDP
// and TCP, both of which it binds, and it is started again on another port when it ends at its
// start (LoopbackProgram). port() is 0 when it could not be started; why() says why: that it
// is not installed, or what dnsmasq said.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LoopbackProgram;

class DnsmasqServer {
public:
    // options: dnsmasq options such as "--srv-host=NAME,TARGET,PORT". firstPort: the port of
    // the first start, taken as given (a test's port held on purpose); 0: chosen.
    explicit DnsmasqServer(const std::vector<std::string>& options, uint16_t firstPort = 0);
    ~DnsmasqServer();
    DnsmasqServer(const DnsmasqServer&) = delete;
    DnsmasqServer& operator=(const DnsmasqServer&) = delete;

    // Whether the dnsmasq program is there: a test skips without it, and fails when it is
    // there and does not start.
    bool installed() const { return installed_; }
    uint16_t port() const;
    const std::string& why() const { return why_; }

private:
    bool installed_ = false;
    std::unique_ptr<LoopbackProgram> program_;
    std::string why_;
};
