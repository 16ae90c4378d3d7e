// The channels the client receives on its own sockets: the metering channel end to end,
// the datagram checks, duplicates from the second network, multicast memberships and the
// transmit multicast sockets.
#include "dante/conmon/conmon_channels.h"

#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "dante/conmon/conmon_ipc_requests.h"
#include "tests/dante/conmon/conmon_client_fixture.h"

namespace {

constexpr aud_id64 kSender{{0x00, 0x1d, 0xc1, 0x01, 0x02, 0x03, 0x04, 0x05}};

// A ConMon message from kSender with a sequence number and a short metering body.
std::vector<uint8_t> meteringMessage(uint16_t sequence) {
    // Five bytes, from which the metering reader gets a first count of 2. With the head of 24
    // bytes the message is 29 bytes long, the size that the datagram checks below expect.
    const uint8_t body[] = {1, 2, 0, 0x40, 0x41};
    std::vector<uint8_t> message(CONMON_MESSAGE_HEAD_SIZE + sizeof body);
    conmon_message_init(message.data(), CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, "Harbrook", body,
                        sizeof body);
    // conmon_message_init is given no sequence number, process id or device id, so they are
    // written into the finished head. The sequence number goes high byte first: 5 becomes 0x00,
    // 0x05.
    message[CONMON_MESSAGE_SEQUENCE_OFFSET] = static_cast<uint8_t>(sequence >> 8);
    message[CONMON_MESSAGE_SEQUENCE_OFFSET + 1] = static_cast<uint8_t>(sequence);
    // Sets the low byte, so the process id is 3. The duplicate test changes it to 4 to make the
    // same device look like another source.
    message[CONMON_MESSAGE_PROCESS_ID_OFFSET + 1] = 3;
    std::memcpy(message.data() + CONMON_MESSAGE_DEVICE_ID_OFFSET, kSender.data, 8);
    return message;
}

class ConMonMeteringTest : public ConMonClientFixture {
protected:
    void TearDown() override {
        if (sender_ >= 0) ::close(sender_);
        ConMonClientFixture::TearDown();
    }

    // A client with the metering channel, connected to a service listing the interfaces,
    // registered for metering messages; the port it announced.
    uint16_t setUpMetering(std::vector<conmon_network_interface> interfaces) {
        makeStandIn();
        ConMonStandIn::Host host = standIn->host();
        host.interfaces = std::move(interfaces);
        standIn->setHost(host);
        // Adds the metering bit to the default mask instead of replacing it, so the channels
        // enabled by default stay enabled.
        makeClient([](conmon_client_config& config) {
            config.channel_mask |= 1u << CONMON_CHANNEL_TYPE_METERING;
        });
        connect();
        conmon_client_request_id id = nullptr;
        EXPECT_EQ(conmon_client_register_monitoring_messages(
                      client, onResponse, &id, CONMON_CHANNEL_TYPE_METERING,
                      CONMON_DIRECTION_OTHER_DEVICES, onMonitoring),
                  AUD_SUCCESS);
        EXPECT_EQ(resultOf(id), AUD_SUCCESS);
        std::vector<uint8_t> request = standIn->last(CONMON_IPC_OPCODE_REGISTER)->bytes;
        conmon_ipc_registration registration{};
        EXPECT_EQ(conmon_ipc_register_read(request.data(), request.size(), &registration),
                  AUD_SUCCESS);
        return registration.port;
    }

    void sendTo(uint16_t port, const std::vector<uint8_t>& datagram) {
        // The socket is opened on first use and then kept, so a test's datagrams share one source
        // address and port. A repeated message therefore differs in nothing from the first.
        if (sender_ < 0) sender_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(sender_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    }

    int sender_ = -1;
};

// An interface entry for the loopback device with its link up. The address is in network byte
// order, as the membership checks below compare it.
conmon_network_interface loopback() {
    conmon_network_interface interface {};
    interface.interface_index = if_nametoindex("lo");
    interface.link_state = 1;
    interface.address = htonl(INADDR_LOOPBACK);
    return interface;
}

TEST_F(ConMonMeteringTest, MeteringMessagesArriveOnTheClientsOwnSocketOnce) {
    uint16_t port = setUpMetering({loopback()});
    ASSERT_NE(port, 0);
    // A subscription to metering announces the same port.
    ASSERT_EQ(
        conmon_client_subscribe(client, nullptr, nullptr, CONMON_CHANNEL_TYPE_METERING, "dev-a"),
        AUD_SUCCESS);
    standIn->step(0);
    std::vector<uint8_t> request = standIn->last(CONMON_IPC_OPCODE_SUBSCRIBE)->bytes;
    conmon_ipc_subscription subscription{};
    ASSERT_EQ(conmon_ipc_subscribe_read(request.data(), request.size(), &subscription),
              AUD_SUCCESS);
    EXPECT_EQ(subscription.port, port);

    std::vector<uint8_t> message = meteringMessage(5);
    sendTo(port, message);
    ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered[0].channelType, CONMON_CHANNEL_TYPE_METERING);
    EXPECT_EQ(delivered[0].direction, CONMON_DIRECTION_OTHER_DEVICES);
    uint8_t form = 0;
    uint16_t count0 = 0;
    EXPECT_EQ(conmon_metering_body_get_counts(delivered[0].body.data(), delivered[0].body.size(),
                                              &form, &count0, nullptr),
              AUD_SUCCESS);
    EXPECT_EQ(count0, 2);
    // The copy comes in over the same network as the first message and is still dropped: the
    // duplicate check does not depend on a change of network.
    sendTo(port, message);  // the same message again: a copy
    // Gives a wrongly accepted copy time to arrive before the count is checked.
    settle();
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(logged("finished (duplicate message)"));
}

TEST_F(ConMonMeteringTest, DatagramsThatAreNoWholeMessageReachNoHandler) {
    uint16_t port = setUpMetering({loopback()});
    // One byte less than the 24 of a message head, so there is no complete length field to rely on
    // and the size check has to come first.
    std::vector<uint8_t> shortOne(23, 0);
    std::vector<uint8_t> longer = meteringMessage(6);
    longer.push_back(0);  // one byte more than its length field says
    sendTo(port, shortOne);
    sendTo(port, longer);
    settle();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(logged("receved invalid message: size 23 < conmon message head size 24"));
    EXPECT_TRUE(logged("receved invalid message: size 30 != expected size 29"));
}

TEST_F(ConMonMeteringTest, WithoutListedInterfacesLoopbackCountsAsTheFirstNetwork) {
    // With an empty list the loopback interface on which the datagram arrives matches no known
    // network. The client maps it to the first one, otherwise the message would be lost.
    uint16_t port = setUpMetering({});
    sendTo(port, meteringMessage(7));
    ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));
    EXPECT_TRUE(logged("mapping localhost index"));
}

TEST_F(ConMonMeteringTest, AMeteringPortInUseFailsTheClientUnlessMeteringIsOptional) {
    makeStandIn();
    // A port taken by another socket on every address.
    int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    // The address is zeroed apart from its family, so this binds port 0 and the system picks a
    // free one. getsockname then reads back which port it was.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    conmon_client_config config{};
    conmon_client_config_init(&config, "metering");
    config.channel_mask |= 1u << CONMON_CHANNEL_TYPE_METERING;
    // The configuration takes the port in host byte order, unlike the socket address.
    config.metering_port = ntohs(address.sin_port);
    EXPECT_EQ(conmon_client_new_with_env(env, &config, &client), AUD_ERR_ADDRINUSE);
    EXPECT_EQ(client, nullptr);
    // The port is still taken here. With metering optional the same failure to bind no longer
    // stops the client from being made.
    config.metering_optional = 1;
    EXPECT_EQ(conmon_client_new_with_env(env, &config, &client), AUD_SUCCESS);
    ::close(taken);
}

// ---- The channel set on its own

class ConMonChannelSetTest : public ConMonClientFixture {
protected:
    void SetUp() override {
        ConMonClientFixture::SetUp();
        networks.interface_count = 1;
        networks.interfaces[0] = loopback();
        // The set keeps reading the networks through this pointer: the tests below change an
        // address or link state in place and the next update acts on it. The member must therefore
        // outlive the set.
        ASSERT_EQ(conmon_channels_new(env, "test", &networks, &set), AUD_SUCCESS);
        ASSERT_EQ(conmon_channels_add(set, CONMON_CHANNEL_TYPE_SERIAL, &channel), AUD_SUCCESS);
    }
    void TearDown() override {
        // The set was made on the fixture's environment, so it goes first.
        conmon_channels_delete(set);
        ConMonClientFixture::TearDown();
    }

    conmon_network_info networks{};
    conmon_channels* set = nullptr;
    conmon_channel* channel = nullptr;
};

TEST_F(ConMonChannelSetTest, ACopyFromTheOtherNetworkWithinTwoSecondsIsADuplicate) {
    std::vector<uint8_t> message = meteringMessage(9);
    aud_sockaddr sender{};
    const aud_timeval first{1000, 0};
    struct Case {
        const char* what;
        aud_timeval later;
        bool duplicate;
    };
    // The window is open at its end: after 1.999999 seconds a copy still counts as a duplicate,
    // after exactly 2 seconds it is a new message.
    const Case cases[] = {
        {"one second later", {1001, 0}, true},
        {"just under two seconds later", {1001, 999999}, true},
        {"two seconds later", {1002, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous case. Its entry has the same source, sequence number and first
        // time, so the first check below would otherwise find a duplicate.
        for (conmon_duplicate_entry& entry : channel->duplicates)
            entry = conmon_duplicate_entry{};
        // The check also records the message. This call on network 0 leaves the entry that the
        // call on network 1 is compared with.
        EXPECT_FALSE(conmon_channel_is_duplicate(channel, message.data(), 0, &sender, &first));
        EXPECT_EQ(conmon_channel_is_duplicate(channel, message.data(), 1, &sender, &c.later),
                  c.duplicate);
    }
    // Another sequence number or another source is a new message.
    for (conmon_duplicate_entry& entry : channel->duplicates)
        entry = conmon_duplicate_entry{};
    EXPECT_FALSE(conmon_channel_is_duplicate(channel, message.data(), 0, &sender, &first));
    std::vector<uint8_t> next = meteringMessage(10);
    EXPECT_FALSE(conmon_channel_is_duplicate(channel, next.data(), 1, &sender, &first));
    // Same device and sequence number, but process 4 instead of 3: the process id is part of what
    // identifies a source.
    message[CONMON_MESSAGE_PROCESS_ID_OFFSET + 1] = 4;
    EXPECT_FALSE(conmon_channel_is_duplicate(channel, message.data(), 1, &sender, &first));
}

TEST_F(ConMonChannelSetTest, MembershipsFollowTheInterfaces) {
    ASSERT_EQ(conmon_channels_find_interfaces(set), AUD_SUCCESS);
    // Port 0: the system chooses one, so the test takes no fixed port.
    ASSERT_EQ(conmon_channel_initialise_remote_multicast(channel, 0, CONMON_SERIAL_GROUP),
              AUD_SUCCESS);
    // joined holds, for each network, the interface address that the membership was made with, so
    // that a later update can tell when it has changed.
    EXPECT_EQ(channel->joined[0], htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(logged("Added multicast membership"));

    // The interface's address changes: the old membership goes, a new one is made.
    logLines.clear();
    // One is added in host byte order, before htonl, which gives the next loopback address. Added
    // after the conversion it would change the wrong byte on a little-endian machine.
    networks.interfaces[0].address = htonl(INADDR_LOOPBACK + 1);
    conmon_channel_update_sockets(channel);
    EXPECT_TRUE(logged("dropped multicast membership"));
    EXPECT_TRUE(logged("Added multicast membership"));
    EXPECT_EQ(channel->joined[0], htonl(INADDR_LOOPBACK + 1));

    // The link goes down: no membership.
    networks.interfaces[0].link_state = 0;
    conmon_channel_update_sockets(channel);
    // Zero marks a network without a membership.
    EXPECT_EQ(channel->joined[0], 0u);
}

TEST_F(ConMonChannelSetTest, ANetworkWhoseLinkIsDownGetsNoTransmitInterface) {
    ASSERT_EQ(conmon_channels_find_interfaces(set), AUD_SUCCESS);
    ASSERT_EQ(conmon_channel_initialise_remote_multicast(channel, 0, CONMON_SERIAL_GROUP),
              AUD_SUCCESS);
    // The link goes down after the interfaces were found but before the transmit sockets are set
    // up. Initialisation must still succeed and just leave this network without an interface.
    networks.interfaces[0].link_state = 0;
    ASSERT_EQ(conmon_channels_initialise(set), AUD_SUCCESS);
    EXPECT_TRUE(logged("Not setting multicast interface for network 0: no address or link down"));
    EXPECT_FALSE(set->tx_interface_set[0]);

    networks.interfaces[0].link_state = 1;
    // The update picks up the link state and sets the interface that was left out, without a new
    // initialisation.
    conmon_channels_update_tx_multicast_sockets(set);
    EXPECT_TRUE(set->tx_interface_set[0]);
    EXPECT_TRUE(logged("Set multicast interface for tx multicast socket on network 0"));
}

}  // namespace
