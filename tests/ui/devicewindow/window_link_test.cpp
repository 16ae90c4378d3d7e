// The link record of a device window: its states and moves, walked through as a window meets
// them (a start, failures, answers, listings, the asks of a link that is down).

#include "ui/devicewindow/window_link.h"

#include <gtest/gtest.h>

#include <string>

#include "models/model_factory.h"

namespace {

constexpr int kTick = 40;

// Ticks of kTick until the link asks, at most `limit` ms; -1 when it does not.
int msUntilAsk(WindowLink& link, int limit = 10 * WindowLink::kRelinkMs) {
    for (int elapsed = kTick; elapsed <= limit; elapsed += kTick) {
        if (link.tick(kTick)) return elapsed;
    }
    return -1;
}

TEST(WindowLinkTest, AFailedRequestTakesTheLinkDownAndTheDeviceIsAskedEveryRelinkPeriod) {
    WindowLink link;
    link.open();
    link.answer(true);
    link.connect();
    ASSERT_EQ(link.state(), LinkConnected);

    EXPECT_TRUE(link.fail());
    EXPECT_EQ(link.state(), LinkDisconnected);
    EXPECT_EQ(msUntilAsk(link), WindowLink::kRelinkMs);
    // One ask at a time: none while it is under way, however long it takes.
    EXPECT_TRUE(link.relinking());
    EXPECT_EQ(msUntilAsk(link), -1);
    // It fails: the next comes a period later, and so on for as long as the device is silent.
    link.fail();
    EXPECT_EQ(msUntilAsk(link), WindowLink::kRelinkMs);
    link.askNotSent();
    EXPECT_EQ(msUntilAsk(link), WindowLink::kRelinkMs);
}

TEST(WindowLinkTest, AnAnswerWhileDownRelinksThroughTheExchangeToConnected) {
    WindowLink link;
    link.open();
    link.fail();
    ASSERT_EQ(msUntilAsk(link), WindowLink::kRelinkMs);
    // The answer comes: connecting, and every step of the exchange goes on even though the
    // window wanted its events before.
    EXPECT_TRUE(link.answer(false));
    EXPECT_EQ(link.state(), LinkConnecting);
    EXPECT_TRUE(link.answer(false));
    EXPECT_TRUE(link.connect());
    EXPECT_FALSE(link.relinking());
    // Up, with the events on: a later answer (a Refresh's) does not run the exchange again.
    EXPECT_FALSE(link.answer(false));
    EXPECT_EQ(msUntilAsk(link), -1);
}

TEST(WindowLinkTest, TheListingMovesTheLink) {
    // Listed unreachable: down, and still asked every period (it may answer before the
    // discovery finds it again); listed again while down and no ask is under way: asked at the
    // next tick.
    for (const bool listedAgain : {false, true}) {
        SCOPED_TRACE(listedAgain ? "listed again" : "listed unreachable");
        WindowLink link;
        link.open();
        link.connect();
        EXPECT_TRUE(link.fail());
        EXPECT_EQ(link.state(), LinkDisconnected);
        if (listedAgain) link.listedAgain();
        EXPECT_EQ(msUntilAsk(link), listedAgain ? kTick : WindowLink::kRelinkMs);
    }
    // Listed again while up: nothing moves.
    WindowLink up;
    up.open();
    up.connect();
    up.listedAgain();
    EXPECT_EQ(up.state(), LinkConnected);
    EXPECT_EQ(msUntilAsk(up), -1);
}

TEST(WindowLinkTest, ADeviceTakesChangesOnlyWhileItsProtocolIsVerifiedAndItsLinkIsNotDown) {
    struct Case {
        bool isVirtual;
        bool verified;
        int link;
        bool takes;
    };
    const Case cases[] = {
        {false, true, LinkConnected, true},     {false, true, LinkConnecting, true},
        {false, true, LinkDisconnected, false}, {false, false, LinkConnected, false},
        {true, false, LinkDisconnected, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + (c.isVirtual ? " virtual" : "") +
                     (c.verified ? " verified" : ""));
        DeviceIdentity identity;
        identity.deviceName = L"dev-611";
        identity.modelNumber = L"611";
        identity.isVirtual = c.isVirtual;
        const DevicePtr device = createDeviceModel(identity);
        ASSERT_NE(device, nullptr);
        device->protocolSupported = c.verified;
        device->localList->setInt(kLocalLinkState, c.link);
        EXPECT_EQ(linkTakesChanges(*device), c.takes);
    }
}

}  // namespace
