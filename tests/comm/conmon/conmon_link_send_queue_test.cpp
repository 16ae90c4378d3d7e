// A library send queue that stays full: the message is resent a bounded number of times and
// then ends as failed, so its callback is called and the next request goes out.
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_ipc.h"
#include "tests/comm/conmon/link_test_support.h"

namespace commtest {
namespace {

using ConMonLinkSendQueueTest = LinkFixture;

TEST_F(ConMonLinkSendQueueTest, AQueueThatStaysFullEndsEveryRequestOnce) {
    SimulatedDevice& silent = addDevice(L"silent-614");
    silent.scriptFault(SimulatedDevice::Fault::noReply(100));
    start();
    ASSERT_TRUE(link->subscribeDevice(silent.identity()));
    // The service never answers a control message: every send keeps one of the library's
    // request slots, until it has none left and refuses the next send (NOBUFS).
    for (int i = 0; i < 40; ++i)
        service.scriptFault(CONMON_IPC_OPCODE_CONTROL, {ConMonStandIn::Fault::Kind::Silent});
    constexpr int kRequests = 6;
    for (int i = 0; i < kRequests; ++i)
        ASSERT_TRUE(api.queueRequest(request(GetVersionId, silent)));

    for (int step = 0; step < 60 && replies.size() < kRequests; ++step) {
        settle(2);
        clock.advance(kReplyTimeout);
    }
    ASSERT_EQ(replies.size(), static_cast<std::size_t>(kRequests));
    for (const Received& reply : replies)
        EXPECT_EQ(reply.responseCode(), ResponseTimeout);
    EXPECT_FALSE(link->isMessageInFlight());
}

}  // namespace
}  // namespace commtest
