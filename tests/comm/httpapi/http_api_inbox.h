#pragma once

// What the HTTP-API service's callbacks received, for its tests: each message with the device's
// name, its kind and its bytes, taken on the service's thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "comm/device_request.h"

struct Inbox {
    struct Message {
        std::wstring name;
        int kind;
        std::vector<std::uint8_t> bytes;
        int code() const { return bytes.size() > 2 && (bytes[1] & 0x80) != 0 ? bytes[2] : -1; }
    };
    DeviceMessageCallback callback() {
        return [this](const std::wstring& name, int kind, const HBMsgPacket& packet) {
            std::lock_guard lock(mutex);
            messages.push_back({name, kind, {packet.bytes().begin(), packet.bytes().end()}});
        };
    }
    std::vector<Message> take() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    void clear() {
        std::lock_guard lock(mutex);
        messages.clear();
    }
    std::mutex mutex;
    std::vector<Message> messages;
};
