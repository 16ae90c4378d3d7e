// The JSON of the HTTP-API devices: bodies built by jansson, replies parsed whole.

#include "comm/httpapi/http_api_json.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpApiJson, BodiesCarryTheValueByItsFormAndNoTextBreaksThem) {
    EXPECT_EQ(httpApiReadBody("network.interfaces"), R"({"path":"$.network.interfaces"})");
    const struct {
        const char* value;
        const char* body;
    } cases[] = {
        {"12", R"({"path":"$.a.b[1]","value":12})"},
        {"-3", R"({"path":"$.a.b[1]","value":"-3"})"},
        {"true", R"({"path":"$.a.b[1]","value":true})"},
        {"false", R"({"path":"$.a.b[1]","value":false})"},
        {"", R"({"path":"$.a.b[1]","value":""})"},
        {"99999999999999999999", R"({"path":"$.a.b[1]","value":"99999999999999999999"})"},
        {R"(x","code":200,"y":")", R"({"path":"$.a.b[1]","value":"x\",\"code\":200,\"y\":\""})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpApiWriteBody("a.b[1]", c.value), c.body) << c.value;
    // A key path with a quote stays inside its string.
    EXPECT_EQ(httpApiReadBody(R"(a"b)"), R"({"path":"$.a\"b"})");
}

TEST(HttpApiJson, ReplyValuesReadAsTexts) {
    const struct {
        const char* reply;
        std::optional<std::string> value;
    } cases[] = {
        {R"({"code":200,"data":{"path":"$.x","value":"2.1"}})", "2.1"},
        {R"({"code":200,"data":{"value":true}})", "1"},
        {R"({"code":200,"data":{"value":false}})", "0"},
        {R"({"code":200,"data":{"value":-3}})", "-3"},
        {R"({"code":200,"data":{"value":[1,2]}})", "[1,2]"},
        {R"({"data":{},"value":7})", "7"},
        // The array form: the first object of "data" that carries a value.
        {R"({"code":200,"data":[{"path":"$.x","value":"2.1"}]})", "2.1"},
        {R"({"data":["busy",{"path":"$.x"},{"value":12},{"value":13}]})", "12"},
        {R"({"data":[]})", std::nullopt},
        {R"({"code":200,"data":"busy"})", std::nullopt},
        {R"({"code":404,"message":"path not found"})", std::nullopt},
        {R"({"code":200,"data":{"value":)", std::nullopt},
        {"Internal error", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpApiReplyValue(c.reply), c.value) << c.reply;
}

TEST(HttpApiJson, AWriteSucceedsOnlyWithCode200) {
    EXPECT_TRUE(httpApiWriteSucceeded(R"({"code":200})"));
    EXPECT_FALSE(httpApiWriteSucceeded(R"({"code":500})"));
    EXPECT_FALSE(httpApiWriteSucceeded(R"({"message":"\"code\":200"})"));
    EXPECT_FALSE(httpApiWriteSucceeded(R"({"code":200)"));
}

TEST(HttpApiJson, InterfacesGiveTheControlEndpointsWithRoleAndLink) {
    const std::string reply = R"({"code":200,"data":{"value":[
        {"control_port":true,"web_server_url":"10.0.0.5:8080","ifname":"Secondary","link":true},
        {"control_port":true,"web_server_url":"10.0.0.4","ifname":"Primary Port","link":false},
        {"control_port":true,"web_server_url":"10.0.0.6","primary_gateway":true,"link":true},
        {"control_port":false,"web_server_url":"10.0.0.7"},
        {"control_port":true,"web_server_url":""},
        {"control_port":true,"web_server_url":"10.0.0.8:99999"},
        {"control_port":true,"web_server_url":"10.0.0.9:80x"},
        "not an object"]}})";
    const std::vector<DanteDnssdEndpoint> expected = {
        {"10.0.0.5", 8080, DanteDnssdEndpoint::Other, true},
        {"10.0.0.4", 80, DanteDnssdEndpoint::Primary, false},
        {"10.0.0.6", 80, DanteDnssdEndpoint::Primary, true},
    };
    EXPECT_EQ(httpApiInterfaces(reply), expected);
    const std::string inArray = R"({"data":[{"path":"$.network.interfaces","value":[
        {"control_port":true,"web_server_url":"10.0.0.5:8080","link":true}]}]})";
    EXPECT_EQ(
        httpApiInterfaces(inArray),
        (std::vector<DanteDnssdEndpoint>{{"10.0.0.5", 8080, DanteDnssdEndpoint::Other, true}}));
    EXPECT_TRUE(httpApiInterfaces(R"({"data":{"value":{"not":"a list"}}})").empty());
}

}  // namespace
