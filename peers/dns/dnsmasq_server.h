#pragma once
// dnsmasq (Debian package dnsmasq-base) on 127.0.0.1 and a port of its own, answering only
// from the records it is given: a real DNS server for the unicast DNS client. It forwards
// nothing (no upstream servers) and is stopped when the object goes. port() is 0 when it
// could not be started (no dnsmasq program); why() says why.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class DnsmasqServer {
public:
    // options: dnsmasq options such as "--srv-host=NAME,TARGET,PORT".
    explicit DnsmasqServer(const std::vector<std::string>& options);
    ~DnsmasqServer();
    DnsmasqServer(const DnsmasqServer&) = delete;
    DnsmasqServer& operator=(const DnsmasqServer&) = delete;

    uint16_t port() const { return port_; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string why_;
};
