#include "comm/httpapi/http_api_json.h"

#include <jansson.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace {

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

std::string dump(const json_t* value) {
    std::unique_ptr<char, FreeDeleter> text(
        json_dumps(value, JSON_COMPACT | JSON_ENCODE_ANY | JSON_PRESERVE_ORDER));
    return text ? std::string(text.get()) : std::string();
}

JsonPtr parse(std::string_view text) {
    return JsonPtr(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, nullptr));
}

json_t* pathValue(std::string_view keyPath) {
    std::string path = "$.";
    path.append(keyPath);
    return json_stringn(path.data(), path.size());
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

json_t* valueOf(std::string_view text) {
    if (text == "true") return json_true();
    if (text == "false") return json_false();
    if (allDigits(text)) {
        json_int_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size()) return json_integer(number);
    }
    return json_stringn(text.data(), text.size());
}

bool isTrue(const json_t* object, const char* key) {
    return json_is_true(json_object_get(object, key));
}

std::string stringMember(const json_t* object, const char* key) {
    const json_t* value = json_object_get(object, key);
    return json_is_string(value) ? std::string(json_string_value(value), json_string_length(value))
                                 : std::string();
}

// The data value of a read reply: "value" inside the object "data" or inside the first object
// of the array "data" that has one, else a "value" beside "data".
const json_t* dataValue(const json_t* reply) {
    if (!json_is_object(reply)) return nullptr;
    const json_t* data = json_object_get(reply, "data");
    if (data == nullptr) return nullptr;
    if (json_is_object(data)) {
        if (const json_t* inner = json_object_get(data, "value")) return inner;
    }
    std::size_t index = 0;
    const json_t* element = nullptr;
    json_array_foreach(data, index, element) {
        if (const json_t* inner =
                json_is_object(element) ? json_object_get(element, "value") : nullptr)
            return inner;
    }
    return json_object_get(reply, "value");
}

}  // namespace

std::string httpApiReadBody(std::string_view keyPath) {
    JsonPtr body(json_object());
    json_object_set_new(body.get(), "path", pathValue(keyPath));
    return dump(body.get());
}

std::string httpApiWriteBody(std::string_view keyPath, std::string_view value) {
    JsonPtr body(json_object());
    json_object_set_new(body.get(), "path", pathValue(keyPath));
    json_object_set_new(body.get(), "value", valueOf(value));
    return dump(body.get());
}

std::optional<std::string> httpApiReplyValue(std::string_view reply) {
    const JsonPtr root = parse(reply);
    const json_t* value = dataValue(root.get());
    if (value == nullptr) return std::nullopt;
    if (json_is_string(value))
        return std::string(json_string_value(value), json_string_length(value));
    if (json_is_true(value)) return std::string("1");
    if (json_is_false(value)) return std::string("0");
    return dump(value);
}

bool httpApiIsReply(std::string_view reply) {
    const JsonPtr root = parse(reply);
    return json_is_object(root.get()) && (json_is_integer(json_object_get(root.get(), "code")) ||
                                          json_object_get(root.get(), "data") != nullptr);
}

bool httpApiWriteSucceeded(std::string_view reply) {
    const JsonPtr root = parse(reply);
    const json_t* code = json_is_object(root.get()) ? json_object_get(root.get(), "code") : nullptr;
    return json_is_integer(code) && json_integer_value(code) == 200;
}

std::vector<DanteDnssdEndpoint> httpApiInterfaces(std::string_view reply) {
    std::vector<DanteDnssdEndpoint> endpoints;
    const JsonPtr root = parse(reply);
    const json_t* list = dataValue(root.get());
    if (!json_is_array(list)) return endpoints;
    std::size_t index = 0;
    const json_t* object = nullptr;
    json_array_foreach(list, index, object) {
        if (endpoints.size() == kMaxDeviceEndpoints) break;
        if (!json_is_object(object) || !isTrue(object, "control_port")) continue;
        const std::string url = stringMember(object, "web_server_url");
        if (url.empty()) continue;
        DanteDnssdEndpoint endpoint;
        const std::size_t colon = url.find(':');
        endpoint.ip = url.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string_view port = std::string_view(url).substr(colon + 1);
            unsigned number = 0;
            const auto [end, error] =
                std::from_chars(port.data(), port.data() + port.size(), number);
            if (error != std::errc() || end != port.data() + port.size() || number == 0 ||
                number > 65535)
                continue;
            endpoint.port = static_cast<std::uint16_t>(number);
        }
        if (endpoint.ip.empty()) continue;
        const std::string name = stringMember(object, "ifname");
        const bool primary = isTrue(object, "primary_gateway") ||
                             (name.size() >= 7 && name.find("Primary") != std::string::npos);
        endpoint.role = primary ? DanteDnssdEndpoint::Primary : DanteDnssdEndpoint::Other;
        endpoint.link = isTrue(object, "link");
        endpoints.push_back(std::move(endpoint));
    }
    return endpoints;
}
