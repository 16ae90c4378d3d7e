#pragma once

// ConMonMonAPI: the program's client of the local Dante configuration manager ("the
// configuration-manager link"), which decides the network interfaces of this computer's Dante
// device. It reads the interfaces the manager offers and its current configuration, and asks it
// for a new primary and secondary interface.
//
// Threads: everything runs on the Dante worker, which drives the library (DapiStep). Every
// wait is bounded: without a configuration manager the program starts all the same, runs
// without interface selection, and says so in the trace. A wait also ends when the worker is
// asked to stop (setAbandon), so the worker's end never waits out a silent manager.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dante/cmm/cmm_client.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_error.h"

class ConMonMonAPI {
public:
    struct Settings {
        std::uint16_t serverPort = 0;                     // 0: the manager's port, 8850
        std::chrono::milliseconds connectTimeout{2000};   // create: the connection
        std::chrono::milliseconds stateTimeout{3000};     // create: the first options and state
        std::chrono::milliseconds requestTimeout{10000};  // switch: the request and its change
    };

    ConMonMonAPI();
    explicit ConMonMonAPI(Settings settings);
    ~ConMonMonAPI();
    ConMonMonAPI(const ConMonMonAPI&) = delete;
    ConMonMonAPI& operator=(const ConMonMonAPI&) = delete;

    // Makes, connects and waits for the manager's options and state, each wait bounded. 0, or
    // the error that left the program without a configuration manager (the client is closed
    // again and the trace says so).
    aud_error create(dapi_handle* root);
    // Traces "ConMonMonAPI::exit Disconnecting..." and disconnects, closes and deletes the
    // client; nothing without one.
    void exit();
    bool isConnected() const;
    // While `abandon` returns true (asked at least once a library step, which the worker's wake
    // signal cuts short) every wait for the manager ends at once with INTERRUPTED.
    void setAbandon(std::function<bool()> abandon) { abandon_ = std::move(abandon); }

    // One library step (at most 1 s); a step error, else the result of the last finished
    // configuration request.
    aud_error step();

    // Traces the names and switches (below).
    aud_error setInterfaces(const std::wstring& primary, const std::wstring& secondary);
    // Sends the configuration of the named interfaces (empty: none) and waits, bounded, until
    // the manager has applied it. INVALIDDATA for a name the manager does not offer or a
    // secondary interface on a system of one Dante network; NOTCONN without a manager.
    aud_error switchInterfaces(const std::wstring& primary, const std::wstring& secondary);

    // The name of entry 0 (primary) or 1 (secondary) of the current configuration; empty when
    // there is none.
    std::wstring getInterfaceName(int which) const;
    // The names of the interfaces the manager offers, in its order.
    std::vector<std::wstring> interfaceNames() const;

private:
    aud_error stepUntil(bool (*done)(const cmm_client*), std::chrono::milliseconds timeout);
    static void handle_cmm_event(cmm_client* client, const cmm_event* event);

    const Settings settings_;
    dapi_runtime* runtime_ = nullptr;
    cmm_client* client_ = nullptr;
    aud_error lastResult_ = AUD_SUCCESS;
    std::function<bool()> abandon_;
};

// A configuration-manager name as the program's wide text, and back.
std::wstring cmmNameText(const char16_t* name);
std::u16string cmmNameOf(const std::wstring& text);
