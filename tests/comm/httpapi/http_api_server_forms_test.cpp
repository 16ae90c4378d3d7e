// A device is read and written whatever its web server does with a connection once a reply is
// out: keeps it, closes it ("Connection: close", HTTP/1.0), or closes it once idle; and whatever
// its mDNS responder does: answers at once, 1.5 s late, or only announces its records (answers no
// query, as where queries are lost or filtered). Many embedded web servers close after every
// reply; which connection carries a request says nothing of who answers, so none of these costs a
// read more than its one request.

#include <gtest/gtest.h>

#include <tuple>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "settings/current_device.h"
#include "tests/comm/httpapi/http_api_inbox.h"

namespace {

using namespace std::chrono_literals;
using Form = HttpApiDevice::ServerForm;

const char kGainKey[] = "_oem_custom_tree.mic_inputs.gain[0]";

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
        EXPECT_EQ(stack.discovery.getValue(transport, kDeviceHost, kGainKey, &reached), "12");
        EXPECT_TRUE(reached);
        std::this_thread::sleep_for(40ms);
    }
    for (int write = 0; write < 3; ++write)
        EXPECT_TRUE(stack.discovery.setValue(transport, kDeviceHost, kGainKey, "14"));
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
