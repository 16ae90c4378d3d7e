// velmora_demo_network: simulated Harbrook devices of several models (simulated_set.h) behind a
// stand-in ConMon service on 127.0.0.1 (port 8900, where the program looks for the service),
// for trying the program without hardware (scripts/run.sh --simulated). The devices meter as
// real ones do, a step every 125 ms. With --avahi DIR it also writes, for
// each device, the DNS-SD advert of its ConMon service (an avahi-daemon service file in
// DIR/services, its host name in DIR/hosts, at the given address and the ones after it, one
// per device), so that an mDNS responder advertises the devices and the program finds them by
// its normal discovery.
//
//   velmora_demo_network [--port N] [--avahi DIR --address A.B.C.D]
//
// It serves until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/harbrook/simulated_set.h"
#include "settings/ansi_text.h"

namespace {

constexpr int kConMonPort = 8800;  // the devices' advertised ConMon port

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string hex(const aud_id64& id) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : id.data) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// An avahi-daemon service file advertising the device's ConMon service.
void writeAdvert(const std::filesystem::path& folder, const std::string& name,
                 const std::string& model, const aud_id64& id) {
    std::ofstream file(folder / "services" / (name + ".service"));
    file << "<?xml version=\"1.0\" standalone='no'?>\n"
         << "<!DOCTYPE service-group SYSTEM \"avahi-service.dtd\">\n"
         << "<service-group>\n"
         << "  <name>" << name << "</name>\n"
         << "  <service protocol=\"ipv4\">\n"
         << "    <type>_netaudio-cmc._udp</type>\n"
         << "    <port>" << kConMonPort << "</port>\n"
         << "    <host-name>" << lowerCase(name) << ".local</host-name>\n"
         << "    <txt-record>id=" << hex(id) << "</txt-record>\n"
         << "    <txt-record>process=0</txt-record>\n"
         << "    <txt-record>cmcp_vers=4.0.2.1</txt-record>\n"
         << "    <txt-record>cmcp_min=4.0.0.1</txt-record>\n"
         << "    <txt-record>server_vers=4.2.0.3</txt-record>\n"
         << "    <txt-record>mf=Harbrook</txt-record>\n"
         << "    <txt-record>model=" << model << "</txt-record>\n"
         << "  </service>\n"
         << "</service-group>\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 8900;
    std::filesystem::path avahi;
    std::string address = "10.77.0.10";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--avahi") == 0)
            avahi = argv[i + 1];
        else if (std::strcmp(argv[i], "--address") == 0)
            address = argv[i + 1];
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

    ConMonStandIn service(CONMON_IPC_VERSION, port);
    if (!service.isOpen()) {
        std::fprintf(stderr,
                     "velmora_demo_network: 127.0.0.1:%u is taken (is a ConMon service running?)\n",
                     port);
        return 1;
    }
    if (!avahi.empty()) std::filesystem::create_directories(avahi / "services");
    std::ofstream hosts;
    if (!avahi.empty()) hosts.open(avahi / "hosts");
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::uint8_t serial = 1;
    for (const SimulatedSetDevice& demo : kSimulatedSet) {
        SimulatedDevice::Config config;
        config.name = demo.name;
        config.model = demo.model;
        config.facts.capabilities = demo.capabilities;
        config.deviceId = {{0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x00, 0x00, serial++}};
        devices.push_back(std::make_unique<SimulatedDevice>(service, config));
        const std::string name = toAnsi(demo.name);
        if (!avahi.empty()) {
            writeAdvert(avahi, name, toAnsi(demo.model), config.deviceId);
            const std::size_t dot = address.rfind('.') + 1;
            const int last = std::atoi(address.c_str() + dot) + (serial - 2);
            hosts << address.substr(0, dot) << last << " " << lowerCase(name) << ".local\n";
        }
        std::printf("simulated %s (model %s)\n", name.c_str(), toAnsi(demo.model).c_str());
    }
    hosts.close();
    service.start();
    std::printf("stand-in ConMon service on 127.0.0.1:%u\n", port);
    std::fflush(stdout);
    const timespec meterStep{0, SimulatedDevice::kMeterStepMs * 1'000'000L};
    for (int step = 0; sigtimedwait(&signals, nullptr, &meterStep) < 0; ++step) {
        for (const std::unique_ptr<SimulatedDevice>& device : devices)
            device->sendMeterStep(step);
    }
    service.stop();
    return 0;
}
