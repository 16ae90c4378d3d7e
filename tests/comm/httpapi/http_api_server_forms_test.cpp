// A device is read and written whatever its web server does with a connection once a reply is
// out: keeps it, closes it ("Connection: close", HTTP/1.0), or closes it once idle; and whatever
// its mDNS responder does: answers at once, 1.5 s late, or only announces its records (answers no
// query, as where queries are lost or filtered). Many embedded web servers close after every
// reply; which connection carries a request says nothing of who answers, so none of these costs a
// read more than its one request.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"

namespace {

using namespace std::chrono_literals;
using Form = HttpApiDevice::ServerForm;

const char kFormsGainKey[] = "_oem_custom_tree.mic_inputs.gain[0]";

struct Server {
    Form form;
    const char* name;
};
enum class Responder { AtOnce, Late, OnlyAnnounces };

class HttpApiServerForms : public ::testing::TestWithParam<std::tuple<Server, Responder>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.ok());
        ASSERT_TRUE(stack.started());
        device.setValue(kVersionKey, R"("2.3")");
        device.setValue(kInterfacesKey, "[]");
        for (int channel = 0; channel < 8; ++channel)
            device.setValue("_oem_custom_tree.mic_inputs.gain[" + std::to_string(channel) + "]",
                            "12");
        // An idle connection is closed before the next request comes.
        device.setServerForm(form(), 20ms);
        if (std::get<Responder>(GetParam()) == Responder::Late)
            stack.responder->setDelayMilliseconds(1500);
    }
    void TearDown() override { stack.service.stopAndJoin(); }
    static Form form() { return std::get<Server>(GetParam()).form; }

    HttpApiDevice device;
    // The program's own times: nothing here waits for one of them unless something is wrong.
    HttpApiStack stack{DanteDnssd::Settings{}, DnssdAPI::Settings{}};
};

TEST_P(HttpApiServerForms, EveryReadAndWriteReachesTheDevice) {
    MdnsResponder::Service advert = HttpApiStack::advert(kDeviceInstance, kDeviceHost);
    advert.answersQueries = std::get<Responder>(GetParam()) != Responder::OnlyAnnounces;
    device.advertise(*stack.responder, advert);
    ASSERT_TRUE(waitFor([&] {
        const auto listed = stack.discovery.findDevice(kDeviceHost);
        return listed && listed->reachable;
    }));
    const std::size_t managementReads = device.readsOf(kManagementAddressKey);
    const std::size_t queries = stack.responder->queriesSeen();
    const std::size_t connections = device.connectionCount();

    HttpApiTransport transport;
    for (int read = 0; read < 10; ++read) {
        SCOPED_TRACE(read);
        bool reached = false;
        EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kFormsGainKey, &reached), "12");
        EXPECT_TRUE(reached);
        std::this_thread::sleep_for(40ms);
    }
    for (int write = 0; write < 3; ++write)
        EXPECT_TRUE(stack.discovery.setValue(transport, kDeviceHost, kFormsGainKey, "14"));
    EXPECT_EQ(device.writes().size(), 3u);
    // Nothing asked who answers: no management read, no more than the querier's own queries.
    EXPECT_EQ(device.readsOf(kManagementAddressKey), managementReads);
    EXPECT_LE(stack.responder->queriesSeen() - queries, 3u);
    if (form() != Form::KeepAlive) {
        EXPECT_GE(device.connectionCount() - connections, 10u) << "a connection per read";
    }

    // A window's whole read through the service.
    DeviceIdentity identity = deviceIdentity();
    DevicePtr object = createDeviceModel(identity);
    g_currentDevice = nullptr;
    object->localList->setInt(0, 1);
    stack.service.registerDevice(identity.deviceName, object.get());
    stack.service.startThread();
    Inbox replies;
    stack.service.queueRequest(
        deviceRequest(GetAllDeviceSettingsId, object.get(), replies.callback()));
    ASSERT_TRUE(waitFor([&] { return replies.size() > 0; }));
    EXPECT_EQ(replies.take().front().code(), ResponseOk);
    stack.service.stopAndJoin();
    stack.service.unregisterDevice(identity.deviceName);
}

std::string nameOf(const std::tuple<Server, Responder>& forms) {
    static const char* const kResponders[] = {"AnswersAtOnce", "AnswersLate", "OnlyAnnounces"};
    return std::string(std::get<Server>(forms).name) + "_" +
           kResponders[static_cast<int>(std::get<Responder>(forms))];
}

void PrintTo(const std::tuple<Server, Responder>& forms, std::ostream* out) {
    *out << nameOf(forms);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HttpApiServerForms,
    ::testing::Combine(::testing::Values(Server{Form::KeepAlive, "KeepsConnections"},
                                         Server{Form::CloseAfterReply, "ClosesAfterEachReply"},
                                         Server{Form::Http10, "Http10"},
                                         Server{Form::CloseWhenIdle, "ClosesIdleConnections"}),
                       ::testing::Values(Responder::AtOnce, Responder::Late,
                                         Responder::OnlyAnnounces)),
    [](const ::testing::TestParamInfo<std::tuple<Server, Responder>>& info) {
        return nameOf(info.param);
    });

}  // namespace

namespace {

// 70 devices polled with their windows' links up, each on a web server that closes after each
// reply: once they are listed, no read asks who answers (no management read), and the querier asks
// the network nothing beyond what its follows of the devices' records ask. Before, beyond 64
// devices every read paid a management read and an mDNS query (70 devices: half of all requests
// management reads, 33,666 queries in 20 s).
TEST(HttpApiServerCost, SeventyPolledDevicesCostNoCheckOfWhoAnswers) {
    constexpr int kDevices = 70;
    HttpApiStack stack{quickDiscoverySettings(), quickServiceSettings({500, 1000})};
    ASSERT_TRUE(stack.started());
    std::vector<std::unique_ptr<HttpApiDevice>> standIns;
    std::vector<std::string> hosts;
    for (int i = 0; i < kDevices; ++i) {
        auto& standIn = standIns.emplace_back(std::make_unique<HttpApiDevice>());
        ASSERT_TRUE(standIn->ok());
        standIn->setServerForm(Form::CloseAfterReply);
        standIn->setValue(kInterfacesKey, "[]");
        standIn->setValue(kVersionKey, R"("2.3")");
        standIn->setValue(kFormsGainKey, "12");
        hosts.push_back("hb8613a-c" + std::to_string(i));
        MdnsResponder::Service advert =
            HttpApiStack::advert("HB 8613A Cost " + std::to_string(i), hosts.back());
        advert.txt[2] = "serial:" + std::to_string(60000 + i);
        standIn->advertise(*stack.responder, advert);
    }
    ASSERT_TRUE(waitFor(
        [&] {
            return std::all_of(hosts.begin(), hosts.end(), [&](const std::string& host) {
                const auto listed = stack.discovery.findDevice(host);
                return listed && listed->reachable;
            });
        },
        60s));
    std::vector<DevicePtr> objects;
    for (int i = 0; i < kDevices; ++i) {
        DeviceIdentity identity = deviceIdentity();
        identity.deviceName = L"HB 8613A Cost " + std::to_wstring(i);
        identity.defaultName = std::wstring(hosts[i].begin(), hosts[i].end());
        objects.push_back(createDeviceModel(identity));
        g_currentDevice = nullptr;
        objects.back()->localList->setInt(0, 1);
        stack.service.registerDevice(identity.deviceName, objects.back().get());
    }
    const auto count = [&](const auto& of) {
        std::size_t total = 0;
        for (const auto& standIn : standIns)
            total += of(*standIn);
        return total;
    };
    const auto managementReads = [](const HttpApiDevice& d) {
        return d.readsOf(kManagementAddressKey);
    };
    const auto requests = [](const HttpApiDevice& d) { return d.requestCount(); };
    const std::size_t managementBefore = count(managementReads);
    const std::size_t requestsBefore = count(requests);
    const std::size_t queriesBefore = stack.responder->queriesSeen();
    stack.service.startThread();
    std::this_thread::sleep_for(3s);
    stack.service.stopAndJoin();
    EXPECT_GE(count(requests) - requestsBefore, std::size_t{kDevices}) << "every device polled";
    EXPECT_EQ(count(managementReads), managementBefore);
    // Most of them the follows' own first queries (each of a device's two asks again 1 and 3 s
    // after it began), which a slow listing spreads into the window.
    EXPECT_LE(stack.responder->queriesSeen() - queriesBefore, std::size_t{6 * kDevices});
    for (int i = 0; i < kDevices; ++i)
        stack.service.unregisterDevice(L"HB 8613A Cost " + std::to_wstring(i));
}

}  // namespace
