// Writes the seed corpora of the fuzz targets (fuzz/seeds/<target>/): what the stand-in peers
// really send, captured on loopback, plus a few texts and messages built with the project's own
// writers. The seeds are committed; run it again when a stand-in or a wire format changes:
//   build/release/peers/velmora_fuzz_seeds fuzz/seeds
#include <arpa/inet.h>
#include <poll.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "comm/crc8.h"
#include "comm/vendor_message_ids.h"
#include "dante/cmm/cmm_records.h"
#include "dante/cmm/dgcp2_message.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/conmon_ipc_check.h"
#include "dante/conmon/conmon_ipc_requests.h"
#include "dante/conmon/conmon_ipc_rx.h"
#include "dante/conmon/conmon_message.h"
#include "dante/domain/db_domain_lookup_service.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/ddp_builder.h"
#include "dante/runtime/ddp_byte_order.h"
#include "peers/cmm/cmm_stand_in.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/dns/dnsmasq_server.h"
#include "peers/dns/scripted_dns_server.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/loopback_udp.h"
#include "peers/tls/test_pki.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"
#include "platform/http/http_client.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

// The seeds, by target; each written as <dir>/<target>/<target>-<n>.
class Seeds {
public:
    void add(const std::string& target, Bytes bytes) { seeds_[target].push_back(std::move(bytes)); }
    // Puts one byte in front of the data, for targets that read their first byte as a choice of
    // what follows.
    void add(const std::string& target, std::uint8_t prefix, const Bytes& bytes) {
        Bytes prefixed{prefix};
        prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
        add(target, std::move(prefixed));
    }
    void add(const std::string& target, const std::string& text) {
        add(target, Bytes(text.begin(), text.end()));
    }

    // Results of mkdir are ignored so that existing folders are fine, but only the last level of
    // `dir` is made: its parent must exist. A file of the same name is overwritten, while
    // higher-numbered files from an earlier, longer run stay in place.
    bool write(const std::string& dir) const {
        ::mkdir(dir.c_str(), 0755);
        for (const auto& [target, list] : seeds_) {
            const std::string folder = dir + "/" + target;
            ::mkdir(folder.c_str(), 0755);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string path = folder + "/" + target + "-" + std::to_string(i);
                FILE* file = std::fopen(path.c_str(), "wb");
                if (file == nullptr) return false;
                std::fwrite(list[i].data(), 1, list[i].size(), file);
                std::fclose(file);
            }
        }
        return true;
    }

private:
    // The position in a target's list becomes the number in the file name: the third seed added is
    // <target>-2. Adding a seed in the middle therefore renames those after it.
    std::map<std::string, std::vector<Bytes>> seeds_;
};

// A client's socket towards a stand-in on loopback.
class Peer {
public:
    explicit Peer(std::uint16_t port) : socket_(openLoopbackUdp()) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Peer() { ::close(socket_.socket); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void send(const std::uint8_t* data, std::size_t size) const {
        ::sendto(socket_.socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to_),
                 sizeof to_);
    }
    // What arrived within the wait, every datagram.
    std::vector<Bytes> receive(int waitMs = 100) const {
        std::vector<Bytes> got;
        pollfd ready{socket_.socket, POLLIN, 0};
        // Only the first datagram gets the full wait; after it, 20 ms of silence ends the
        // collection. A burst of three thus costs the time to the first one plus short gaps, and
        // no answer at all costs the whole waitMs.
        while (::poll(&ready, 1, got.empty() ? waitMs : 20) > 0) {
            std::uint8_t buffer[8192];
            const ssize_t size = ::recv(socket_.socket, buffer, sizeof buffer, 0);
            if (size < 0) break;
            got.emplace_back(buffer, buffer + size);
        }
        return got;
    }

private:
    LoopbackUdp socket_;
    sockaddr_in to_{};
};

// The checksum covers every byte before it, including the leading 0x5A, so it has to be added
// last. The parameter is a copy, which leaves the caller's bytes alone.
Bytes vendorPacket(Bytes bytes) {
    bytes.push_back(crc8(bytes));
    return bytes;
}

// The ConMon service and a simulated device: IPC datagrams, ConMon messages, vendor packets
// and Audinate bodies.
void conmonSeeds(Seeds& seeds) {
    // The service's start() is not called here; each exchange drives it with step() between
    // sending and receiving. That keeps the conversation in one thread and in a fixed order.
    ConMonStandIn service;
    SimulatedDevice::Config config;
    config.name = L"desk-614";
    SimulatedDevice desk(service, config);
    Peer client(service.port());
    std::uint8_t buffer[CONMON_IPC_BUFFER_SIZE];
    std::uint16_t sequence = 1;
    std::vector<Bytes> received;
    std::size_t length = 0;
    // The argument is the result of a build call, which has filled `buffer` and `length` before
    // this body runs. A failed build sends nothing and uses up no sequence number. The sequence
    // number is set before the copy is taken, so the seed equals the bytes sent.
    auto exchange = [&](aud_error built) {
        if (built != AUD_SUCCESS) return;
        conmon_ipc_set_sequence(buffer, sequence++);
        seeds.add("dante_conmon_ipc_fuzzer", Bytes(buffer, buffer + length));
        client.send(buffer, length);
        service.step(100);
        for (Bytes& datagram : client.receive())
            received.push_back(std::move(datagram));
    };
    constexpr std::uint16_t version = CONMON_IPC_VERSION;
    exchange(conmon_ipc_connect_build(buffer, sizeof buffer, version, "seed_client", &length));
    for (const std::uint16_t type : {CONMON_CHANNEL_TYPE_CONTROL, CONMON_CHANNEL_TYPE_STATUS}) {
        const conmon_ipc_registration registration{true, type, CONMON_DIRECTION_OTHER_DEVICES, 0};
        exchange(conmon_ipc_register_build(buffer, sizeof buffer, version, &registration, &length));
    }
    for (const std::uint16_t type : {CONMON_CHANNEL_TYPE_KEEPALIVE, CONMON_CHANNEL_TYPE_STATUS}) {
        exchange(conmon_ipc_subscribe_build(buffer, sizeof buffer, version, true, type, 0,
                                            "desk-614", &length));
    }
    const aud_timeval timeout{7, 0};
    const Bytes requests[] = {
        vendorPacket({0x5A, GetVersionId}),
        vendorPacket({0x5A, GetChannelInfoId, 1}),
        vendorPacket({0x5A, GetAllDeviceSettingsId}),
        vendorPacket({0x5A, GetSystemSettingsId}),
    };
    for (const Bytes& body : requests) {
        exchange(conmon_ipc_control_build(buffer, sizeof buffer, version, &timeout, "desk-614",
                                          CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, "Harbrook",
                                          body.data(), body.size(), &length));
    }
    for (const std::uint8_t query : {99, 97, 193}) {
        // The three bodies differ only in byte 3 (0x63, 0x61 and 0xC1).
        const Bytes body{0x07, 0x39, 0x00, query, 0x00, 0x0F, 0x42, 0x40};
        exchange(conmon_ipc_control_build(buffer, sizeof buffer, version, &timeout, "desk-614",
                                          CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, "Audinate",
                                          body.data(), body.size(), &length));
    }
    // These are sent without a request from the client, so they bypass exchange() and wait in its
    // socket until the receive below. The device is removed last, since the broadcast and the
    // meters before it need it present.
    service.sendNetworks({});
    service.sendDeviceNameChanged("renamed-host");
    service.sendDnsDomainName("example.local");
    desk.sendBroadcast(true);
    desk.sendMeters({});
    service.removeDevice("desk-614");
    for (Bytes& datagram : client.receive())
        received.push_back(std::move(datagram));

    for (const Bytes& datagram : received) {
        std::uint16_t refusal = 0;
        // Only datagrams that pass the IPC check become seeds. Each one feeds the IPC and client
        // targets; those that also carry a ConMon message go on to the message, link and decoder
        // targets.
        if (conmon_ipc_check(datagram.data(), datagram.size(), &refusal) != AUD_SUCCESS) continue;
        seeds.add("dante_conmon_ipc_fuzzer", datagram);
        // In this target's seeds a first byte of 0 stands before a whole datagram, and 1 (below)
        // before the ConMon message alone.
        seeds.add("dante_conmon_client_fuzzer", 0, datagram);
        conmon_ipc_rx_message event{};
        if (conmon_ipc_rx_message_read(datagram.data(), datagram.size(), &event) != AUD_SUCCESS) {
            continue;
        }
        const std::size_t bodySize = conmon_message_get_body_size(event.message);
        // Copies the head and the body size the message itself states, leaving out the IPC part
        // around it.
        const Bytes message(event.message, event.message + CONMON_MESSAGE_HEAD_SIZE + bodySize);
        seeds.add("dante_conmon_message_fuzzer", message);
        seeds.add("dante_conmon_client_fuzzer", 1, message);
        const Bytes body(message.begin() + CONMON_MESSAGE_HEAD_SIZE, message.end());
        // The link: a broadcast, an Audinate reply with its query in flight, a vendor packet
        // with a GetChannelInfo in flight.
        const bool broadcast = event.channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST;
        const bool audinate = !body.empty() && body[0] != 0x5A;
        // The broadcast test comes first, so a broadcast gets 2 whatever its body holds. Otherwise
        // a body that begins with something other than 0x5A gets 0x0D, and a vendor packet or an
        // empty body gets 0x04.
        Bytes linked{static_cast<std::uint8_t>(broadcast ? 2 : audinate ? 0x0D : 0x04), 0};
        linked.insert(linked.end(), body.begin(), body.end());
        seeds.add("comm_conmon_link_fuzzer", linked);
        if (!body.empty() && body[0] == 0x5A) {
            seeds.add("comm_packet_reader_fuzzer", body);
            Bytes decoded{0, 0x07, 0};  // model 614, window shown with metering, link up
            decoded.insert(decoded.end(), body.begin(), body.end());
            // An empty body gets here as well and is turned away by the size test, as is one
            // shorter than the Audinate head.
            seeds.add("comm_decoder_fuzzer", decoded);
        } else if (body.size() >= CONMON_AUD_BODY_HEAD_SIZE) {
            // The same body is stored twice, differing only in the third byte. The second byte,
            // 0x80, sets these seeds apart from the vendor packets above, which have 0x07 there.
            for (const std::uint8_t kind : {0, 1}) {
                Bytes reply{0, 0x80, kind};
                reply.insert(reply.end(), body.begin(), body.end());
                seeds.add("comm_decoder_fuzzer", reply);
            }
        }
    }
}

// The configuration manager: its CONNECT response, events and SET_CONFIG response.
void cmmSeeds(Seeds& seeds) {
    CmmStandIn manager;
    Peer client(manager.port());
    std::uint16_t sequence = 1;
    std::vector<Bytes> received;
    // Sends one message and collects what comes back. The length is asked for only after `body`
    // has written its part, because the body adds to it; an empty `body` sends the head alone.
    // manager.serve() has to run between sending and receiving, as the manager is driven from this
    // thread.
    auto exchange = [&](std::uint16_t opcode, const std::function<void(dgcp2_message*)>& body) {
        dgcp2_message message{};
        const dgcp2_client_id id{{}, 4242};
        dgcp2_message_init(&message, 2, &id);
        dgcp2_message_write_head(&message, 0x1001, opcode);
        dgcp2_message_set_seqnum(&message, sequence++);
        if (body) body(&message);
        client.send(message.data, dgcp2_message_get_length(&message));
        manager.serve();
        for (Bytes& datagram : client.receive())
            received.push_back(std::move(datagram));
    };
    cmm_process process{};
    std::snprintf(process.name, sizeof process.name, "%s", "seed");
    // The same id as in the client id that exchange() puts in every message.
    process.id = 4242;
    exchange(DGCP2_OPCODE_CONNECT,
             [&](dgcp2_message* message) { cmm_process_write(message, &process, nullptr); });
    // Nothing is read at this point: the two events wait in the client's socket and are collected
    // with the reply of the next exchange.
    manager.sendOptions();
    manager.sendState();
    cmm_set_config_request request{};
    // Asks for the options the manager already has, so the request holds a complete, valid
    // configuration.
    request.config = manager.options();
    exchange(CMM_OPCODE_SET_CONFIG,
             [&](dgcp2_message* message) { cmm_set_config_request_write(message, &request); });
    exchange(0, nullptr);  // keepalive
    for (Bytes& datagram : client.receive())
        received.push_back(std::move(datagram));
    for (const Bytes& datagram : received) {
        seeds.add("dante_dgcp2_reader_fuzzer", datagram);
        seeds.add("dante_cmm_client_fuzzer", 3, datagram);  // connect first, as its response
    }
}

// DDP messages as the Domain Manager's link delivers them, built with the DDP writer.
void ddpSeeds(Seeds& seeds) {
    struct Spec {
        std::uint16_t component;
        ddp_message_class messageClass;
        std::uint16_t opcode;
        std::uint16_t requestId;
    };
    const Spec specs[] = {{5, DDP_CLASS_REQUEST, DDP_OPCODE_CONMON_RX_MESSAGE, 7},
                          {2, DDP_CLASS_RESPONSE, DDP_OPCODE_CONMON_CONTROL, 3},
                          {1, DDP_CLASS_REQUEST, DDP_OPCODE_DEVICE_LOOKUP, 1}};
    for (const Spec& spec : specs) {
        // Zeroed anew for each message, so bytes the builder leaves unset are zero and a new run
        // gives the same seeds.
        std::uint8_t buffer[256]{};
        ddp_builder builder{};
        ddp_builder_init_with_options(&builder, buffer, sizeof buffer, 16);
        ddp_message_add_addresses(&builder, ddp_address_make(0x0A000001, spec.component),
                                  ddp_address_make(0xFFFFFFFF, 0));
        ddp_message_set_class(&builder, spec.messageClass);
        ddp_record_builder record{};
        ddp_record_start(&builder, &record, spec.opcode, 4);
        ddp_put_u16(record.id_area, spec.requestId);
        ddp_record_add_body(&record, 12);
        // Takes only the bytes the builder has used, not the whole 256-byte buffer.
        const Bytes message(buffer, buffer + builder.used);
        seeds.add("dante_ddp_reader_fuzzer", message);
        seeds.add("dante_ddp_demux_fuzzer", message);
    }
}

// Texts: the system's interface files, setting value texts, formats.
void textSeeds(Seeds& seeds) {
    // The first byte chooses the kind of text. The s suffix keeps the length of the literal; as a
    // plain C string, "\x00" would count as empty and the choice byte would be lost.
    seeds.add("dante_interface_text_fuzzer",
              "\x00"s +
                  "# generated\nnameserver 192.168.1.1\nnameserver ::1\ndomain example.local\n"
                  "search a.example b.example\n");
    seeds.add("dante_interface_text_fuzzer",
              "\x01"s +
                  "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\t"
                  "IRTT\neth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                  "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    // Zero bytes separate the texts. Each text is a literal of its own because escapes are
    // resolved before literals are joined: written together, "\01000" would be read as the octal
    // escape \010 followed by "00".
    seeds.add("dante_interface_text_fuzzer",
              "\x0E"
              "up\n\0"
              "1000\n\0"
              "Stage left\n\0"
              "1\n\0"s +
                  "DEVTYPE=bluetooth\nINTERFACE=eth0\n");
    // The third of the four texts is empty, hence two zero bytes in a row. "24" needs its own
    // literal, as "\024" would be a single character.
    seeds.add("dante_interface_text_fuzzer",
              "\x02"
              "unknown\n\0"
              "-1\n\0"
              "\0"
              "24\n\0"s);
    // List 0 of the first model, record 0, then list and record picks further in.
    const char* const texts[] = {"-10 dB", "Full Mute", "Off",  "On",     "2.1.3",
                                 "7",      "+6 dB",     "12.5", "Enabled"};
    // Steps by 37 and wraps at 256, so the nine texts get 0, 37, 74, 111, 148, 185, 222, 3 and 40.
    // The third byte, the remainder by 5, then runs 0, 2, 4, 1, 3, 0, 2, 3, 0.
    std::uint8_t pick = 0;
    for (const char* text : texts) {
        Bytes input{pick, 0, static_cast<std::uint8_t>(pick % 5), 0, 1};
        input.insert(input.end(), text, text + std::string(text).size());
        seeds.add("settings_value_text_fuzzer", input);
        pick = static_cast<std::uint8_t>(pick + 37);
    }
    // Output size, format, then argument bytes.
    seeds.add("dante_runtime_formatter_fuzzer",
              "\x20"
              "%s: %d items, %-8.3f %I64u %lu%%\0"
              "\x41\x01\x42\x01\0\0\x07\0\0\0"s);
    // The output size is 8 here against 32 (0x20) in the seed above. The zero byte inside the
    // literal ends the format, and what follows it are the argument bytes.
    seeds.add("dante_runtime_formatter_fuzzer",
              "\x08"
              "%ls %c %x %p %*d %n\0"
              "\x48\x01\x69\x01\0\x01\xff\0\0\0"s);
}

// The DNS servers' replies to the Domain Manager's SRV query (id 0x0180, slot 0's first id):
// dnsmasq's answer when dnsmasq is installed, and the scripted server's answer, name error and
// truncated reply.
void dnsSeeds(Seeds& seeds) {
    const char* kTarget = "nslookup_reply_fuzzer";
    // One query serves all the servers, so every reply seed answers the same id and question.
    DnsMessageWriter query(512, 0x0180, 0x0100);
    std::string name;
    dnsNameFromText("default._dante-ddm-c._tcp.example.test.", name);
    query.addQuestion(name, kDnsTypeSrv, kDnsClassIn);
    // Each call opens a socket of its own, so a late reply from one server cannot be taken for
    // another's. The first reply may take up to a second.
    const auto ask = [&](std::uint16_t port) {
        Peer peer(port);
        peer.send(reinterpret_cast<const std::uint8_t*>(query.bytes().data()),
                  query.bytes().size());
        for (Bytes& reply : peer.receive(1000))
            seeds.add(kTarget, std::move(reply));
    };
    DnsmasqServer dnsmasq(
        {"--srv-host=default._dante-ddm-c._tcp.example.test,ddm.example.test,8443"});
    // Without dnsmasq this step adds nothing, and the scripted server's replies then take the file
    // numbers from 0.
    if (dnsmasq.port() != 0) ask(dnsmasq.port());
    using Fault = ScriptedDnsServer::Fault;
    ScriptedDnsServer scripted("ddm.example.test.", 8443);
    for (const Fault fault : {Fault::kNone, Fault::kNameError, Fault::kTruncated}) {
        // Set before the query goes out; ask() then waits for the reply, so the next fault does
        // not touch it.
        scripted.setFault(fault);
        ask(scripted.port());
    }
}

// The stand-in Domain Manager's HTTPS replies (identify, and the logins of both API versions
// with a good and a wrong password), as dapi_auth_reply_fuzzer reads them: byte 0 the reply
// kind, byte 1 the status (index 0: 200, 2: 401), then the body.
void httpsSeeds(Seeds& seeds) {
    const TestPki pki;
    // Without certificates, or without a running server just below, this target gets no seeds,
    // while the other targets are still written.
    if (!pki.ok()) return;
    const TestPki::Files& files = pki.server(TestPki::Server::kBuiltInOnly);
    DdmStandIn server(files.certificate, files.key);
    if (!server.ok()) return;
    HttpClient http;
    const auto fetch = [&](uint8_t kind, const std::string& path, const std::string& form) {
        HttpRequest request;
        request.url = "https://localhost:" + std::to_string(server.httpsPort()) + path;
        // An empty form makes the request a GET, as for /dapi; a login always carries a form and
        // is posted.
        request.post = !form.empty();
        request.body = form;
        request.verifyCertificate = [](X509_STORE_CTX*) { return 0; };  // the stand-in
        bool done = false;
        http.start(std::move(request), [&](const HttpReply& reply) {
            done = true;
            // A transfer that failed still ends the wait, but leaves no seed.
            if (reply.outcome != HttpReply::Outcome::kDone) return;
            // Any status other than 200 is stored as index 2, so the wrong logins share one index.
            Bytes input{kind, static_cast<uint8_t>(reply.status == 200 ? 0 : 2)};
            input.insert(input.end(), reply.body.begin(), reply.body.end());
            seeds.add("dapi_auth_reply_fuzzer", std::move(input));
        });
        // Drives the transfer from this thread until the callback has set `done`, and gives up
        // after 1000 rounds.
        for (int i = 0; i < 1000 && !done; ++i)
            http.poll(10);
    };
    fetch(0, "/dapi", "");
    for (const char* password : {"secret", "wrong"}) {
        const std::string form = "username=admin&password=" + std::string(password);
        fetch(2, "/api/login", form);
        fetch(3, "/dapi/v2/login", form);
    }
}

// The stand-in Domain Manager's answers to a device lookup and an SDP lookup, as the lookup
// service of ddm_lookup_answer_fuzzer sends them (its first component, lookup ids 0x00020001
// and 0x00020002): the start responses, device and session updates, a removal, the ends.
void lookupSeeds(Seeds& seeds) {
    const char* kTarget = "ddm_lookup_answer_fuzzer";
    dapi_handle* handle = nullptr;
    if (dapi_new(&handle) != AUD_SUCCESS) return;
    dapi_core_component* component = dapi_core_component_new(
        dapi_registry_from_env(dapi_get_env(handle)), nullptr, nullptr, nullptr);
    // Filled by the hook below through its context pointer. It is declared at function level so
    // that it outlives the handle, whose demux keeps that pointer.
    std::vector<Bytes> requests;
    ddp_demux_set_send_hook(
        handle->demux,
        [](void* context, const uint8_t* packet, size_t length) {
            // The hook is a plain function pointer, so the lambda captures nothing and reaches the
            // vector through `context`. The packet is copied and reported as sent, but goes
            // nowhere.
            static_cast<std::vector<Bytes>*>(context)->emplace_back(packet, packet + length);
            return AUD_SUCCESS;
        },
        &requests);
    db_domain_lookup_service* service = nullptr;
    if (component != nullptr &&
        db_domain_lookup_service_new(dapi_get_env(handle), component, &service) == AUD_SUCCESS) {
        db_domain_device_lookup_request device{};
        std::memset(device.domain_id, 0x11, sizeof device.domain_id);
        db_domain_device_lookup_add(service, nullptr, nullptr, nullptr, &device);
        db_domain_sdp_lookup_request sdp{};
        std::memset(sdp.domain_id, 0x11, sizeof sdp.domain_id);
        db_domain_sdp_lookup_add(service, nullptr, nullptr, nullptr, &sdp);
        DdmLookups lookups;
        DdmLookups::Packets answers;
        const auto take = [&](DdmLookups::Packets packets) {
            answers.insert(answers.end(), packets.begin(), packets.end());
        };
        // The captured requests start the lookups in DdmLookups. This has to come before the
        // changes below, because changes are reported to lookups that are already running.
        for (const Bytes& request : requests)
            take(lookups.receive(request.data(), request.size()));
        DdmDevice stagebox;
        stagebox.name = "stagebox-1";
        stagebox.defaultName = "stagebox-1-default";
        stagebox.address = 0x0A000007;
        stagebox.port = 4440;
        stagebox.mediaTxt = {"txtvers=2", "rate=48000"};
        stagebox.conmonTxt = {"txtvers=2", "id=0001020304050607", "process=1"};
        take(lookups.setDevice(stagebox));
        take(lookups.setSession({"stage", "v=0\r\no=- 1 1 IN IP4 10.0.0.7\r\ns=stage\r\n"}));
        take(lookups.removeDevice("stagebox-1"));
        // Ends the lookups last, after the updates and the removal that need them running.
        take(lookups.endLookups());
        for (Bytes& answer : answers)
            seeds.add(kTarget, std::move(answer));
        db_domain_device_lookup_delete(service);
    }
    // Reached also when the service could not be made. The component was created from the handle's
    // registry, so it is released before the handle goes.
    if (component != nullptr) dapi_component_release(component);
    dapi_delete(handle);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    // Everything is collected in memory first and written at the end. No target is filled by two
    // of these functions, so their order does not change the file numbers. The exit code is 1 only
    // when a file cannot be opened; a function that had to skip its seeds does not show in it.
    Seeds seeds;
    conmonSeeds(seeds);
    cmmSeeds(seeds);
    ddpSeeds(seeds);
    textSeeds(seeds);
    dnsSeeds(seeds);
    httpsSeeds(seeds);
    lookupSeeds(seeds);
    return seeds.write(argv[1]) ? 0 : 1;
}
