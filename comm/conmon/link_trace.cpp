/*
 * Turns the Dante library's numeric codes and network records into text for traces. The name
 * lookups replace a null or unmatched result with a fixed word, so callers such as the send path
 * can pass them straight to a %s format. Nothing is kept between calls.
 */
#include "comm/conmon/link_trace.h"

#include <array>
#include <string>
#include <string_view>

#include "comm/conmon/conmon_api.h"
#include "dante/runtime/aud_sockaddr.h"
#include "platform/text_encoding.h"
#include "settings/number_format.h"

namespace {

struct StatusName {
    std::uint16_t status;
    const char* name;
};

// clang-format off
constexpr std::array<StatusName, 10> kRxStatusNames = {{
    {0, "none"},
    {1, "preparing"},
    {2, "resolved"},
    {16, "unresolved"},
    {17, "unicast"},
    {18, "multicast"},
    {257, "comms error"},
    {258, "no connection"},
    {259, "invalid reply"},
    {272, "tx no channel"},
}};
// clang-format on

// The longest text of formatNetworks.
constexpr std::size_t kNetworksTextMax = 1024;

std::string dotted(std::uint32_t address) {
    char buffer[16];
    const char* text = aud_inet_ntoa(address, buffer, sizeof buffer);
    return text != nullptr ? text : "";
}

}  // namespace

const char* errorName(aud_error code) {
    const char* name = aud_error_get_name(code);
    return name != nullptr ? name : "?";
}

// Rows are matched by value, since the codes have gaps: 16 finds "unresolved" in the fourth row,
// while 3 matches none and gives "unknown".
const char* rxStatusName(std::uint16_t status) {
    for (const StatusName& row : kRxStatusNames) {
        if (row.status == status) return row.name;
    }
    return "unknown";
}

const char* ConMonAPI::channelTypeName(std::uint16_t type) {
    const char* name = conmon_channel_type_to_string(type);
    return name != nullptr ? name : "unknown";
}

std::string ConMonAPI::formatNetworks(const conmon_network_info* networks) {
    if (networks == nullptr) return "[]";
    std::string text;
    // Both limits matter: the count comes from the record, and the second bound keeps the index
    // inside the interfaces array.
    for (std::uint16_t i = 0; i < networks->interface_count && i < CONMON_MAX_NETWORKS; ++i) {
        const conmon_network_interface& interface = networks->interfaces[i];
        text += formatPrintf("\n%c%d:", {i == 0 ? '[' : ',', interface.interface_index});
        if ((interface.flags & CONMON_NETWORK_FLAG_STATIC) != 0) text += " STATIC";
        const std::uint8_t* mac = interface.mac;
        text += formatPrintf(" %s %d %02x:%02x:%02x:%02x:%02x:%02x",
                             {interface.link_state != 0 ? "up" : "down", interface.link_figure,
                              mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]});
        text += " addr=" + dotted(interface.address);
        text += " mask=" + dotted(interface.netmask);
        text += " dns=" + dotted(interface.dns_server);
        text += " gateway=" + dotted(interface.gateway);
    }
    // With a count of 0 the loop added nothing, so the whole text is "[]", as for null; otherwise
    // this closes the bracket opened at index 0.
    text += networks->interface_count == 0 ? "[]" : "]";
    if (text.size() > kNetworksTextMax) text.resize(kNetworksTextMax);
    return text;
}
