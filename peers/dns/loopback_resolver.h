#pragma once

// Points the system resolver of this process (getaddrinfo, as libcurl and the Domain Manager
// channel use it) at 127.0.0.1 port 53, where a test's DNS server listens
// (ScriptedDnsServer with listen port 53): the calling thread, and the threads it makes
// afterwards, move into network and mount namespaces of their own (root only), loopback comes
// up, and a resolv.conf naming that server with `timeoutSeconds` per try and one try is mounted
// over /etc/resolv.conf. Meant for a test's child process (a death test): nothing outside the
// new namespaces changes. Empty when done, otherwise the step that failed.

#include <functional>
#include <string>

std::string useLoopbackResolver(int timeoutSeconds);

// In a test's child process: a lookup that a DNS server never answers (each try 30 s) and how
// long walking away from it takes. `start` begins the lookup (false: it could not), `drive` is
// called while waiting (at most 10 s) for the server to be asked, then `end` walks away from
// the lookup; the time it took goes to standard error ("<what> took N ms"). The child's exit
// code: 0 when `end` returned within 5 s; 13 when it took longer; 10 to 12 when the resolver,
// the server or the start failed; 14 when the server was never asked.
int endASilentLookup(const char* what, const std::function<bool()>& start,
                     const std::function<void()>& drive, const std::function<void()>& end);
