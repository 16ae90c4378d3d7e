#pragma once

// Test helper: every proxy variable of the environment (http_proxy, https_proxy, all_proxy, in
// both cases, and no exceptions in no_proxy) points at a stand-in HTTP server for the lifetime
// of the object, and is restored after. The stand-in counts what reaches it: a request sent
// through a proxy goes to the proxy first, whatever it asks for. Make the object before any
// thread that may read the environment starts, and let it go after they have ended.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peers/httpapi/http_api_device.h"

class ProxyEnvironment {
public:
    ProxyEnvironment() {
        const std::string url = "http://127.0.0.1:" + std::to_string(proxy.port());
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            save(name);
            ::setenv(name, url.c_str(), 1);
        }
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            save(name);
            ::unsetenv(name);
        }
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

    HttpApiDevice proxy;

private:
    void save(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name,
                            value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
