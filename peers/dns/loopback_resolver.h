#pragma once

// Points the system resolver of this process (getaddrinfo, as libcurl and the Domain Manager
// channel use it) at 127.0.0.1 port 53, where a test's DNS server listens
// (ScriptedDnsServer with listen port 53): the calling thread, and the threads it makes
// afterwards, move into network and mount namespaces of their own (root only), loopback comes
// up, and a resolv.conf naming that server with `timeoutSeconds` per try and one try is mounted
// over /etc/resolv.conf. Meant for a test's child process (a death test): nothing outside the
// new namespaces changes. Empty when done, otherwise the step that failed.

#include <string>

std::string useLoopbackResolver(int timeoutSeconds);
