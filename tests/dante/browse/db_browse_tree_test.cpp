// The browse tree's rules: finding and creating nodes, per-network kinds, reports, channels,
// labels and encodings.

#include "dante/browse/db_browse_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Report = std::tuple<uint32_t, uint32_t, std::string>;  // node kind, code, name

// SetUp points this at the vector of the running fixture, because onNodeChanged is a plain
// function with no other way to reach it. A test that needs a clean slate clears the vector
// itself.
std::vector<Report>* g_reports = nullptr;

// Stores the name as its own string, since a removed node cannot be read once the tree has let it
// go. The removal reports expected below carry names, so the tree has to call back while the node
// still exists.
void onNodeChanged(db_browse*, const db_browse_node_change* change, uint32_t code) {
    std::string name;
    // The kind alone tells which type stands behind node, so each cast must match its case. A kind
    // not listed here is recorded with an empty name, the same as a channel that has no name yet.
    switch (change->node_kind) {
        case DB_NODE_DEVICE:
            name = static_cast<db_browse_device*>(change->node)->name;
            break;
        case DB_NODE_CHANNEL:
            name = static_cast<db_browse_channel*>(change->node)->name;
            break;
        case DB_NODE_LABEL:
            name = static_cast<db_browse_label*>(change->node)->name;
            break;
        case DB_NODE_SDP:
            name = static_cast<db_browse_sdp*>(change->node)->name;
            break;
        default:
            break;
    }
    g_reports->emplace_back(change->node_kind, code, name);
}

// Runs the tree on its own, without a browse object or sockets: tests feed adverts in directly and
// compare the exact sequence of reports. The helpers keep host, port and rate constant, so a
// second call differs only in what the test passes.
class BrowseTree : public ::testing::Test {
protected:
    void SetUp() override {
        db_browse_network_config_init(&config);
        // Networks 0 and 1 get their own slots. The tree goes on reading this struct after its
        // creation, so config has to outlive the tree and a test can alter the count later.
        config.num_networks = 2;
        tree =
            db_browse_tree_new(&config, DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_MEDIA_CHANNEL |
                                            DB_BROWSE_TYPE_CONMON_DEVICE);
        db_browse_tree_set_callbacks(tree, onNodeChanged, nullptr);
        g_reports = &reports;
    }
    // The fixture's members are still alive here, so config and the vector behind g_reports remain
    // valid while the tree is torn down.
    void TearDown() override { db_browse_tree_delete(tree); }

    // Builds the same advert on each call apart from network, name and mf, so repeating a call
    // counts as unchanged. An empty mf leaves the manufacturer id all zero, which the lookup
    // treats as missing.
    int conmon(unsigned network, const char* name, const char* mf = "harbrook",
               bool* changed = nullptr) {
        cmc_txt_record record{};
        aud_id64_from_text(&record.manufacturer_id, mf);
        record.process_id = 7;
        const db_browse_advert advert{"dev-a-host.local.", nullptr, 8800};
        bool ignored = false;
        return db_browse_tree_update_conmon_device(tree, network, name, &advert, &record,
                                                   changed != nullptr ? changed : &ignored);
    }
    // The sample rate is fixed at 48000 and the changed flag is dropped, so label tests judge the
    // outcome by the reports.
    int label(unsigned network, const char* device, const char* name, uint16_t id) {
        bool changed = false;
        return db_browse_tree_update_channel_label(tree, network, device, name, id, 48000, nullptr,
                                                   &changed);
    }

    db_browse_network_config config{};
    db_browse_tree* tree = nullptr;
    std::vector<Report> reports;
};

// Follows one device through two networks: the first advert adds it, a repeat changes nothing, and
// a second network changes it. Withdrawals run the other way, and the device lives until its last
// network is gone.
TEST_F(BrowseTree, AdvertsPerNetworkAreReportedAsAddedChangedOrUnchanged) {
    bool changed = false;
    ASSERT_EQ(conmon(0, "Dev-A", "harbrook", &changed), AUD_SUCCESS);
    EXPECT_TRUE(changed);
    // Cleared so that the check below holds whether the tree writes false or leaves the flag alone
    // for an unchanged advert.
    changed = false;
    ASSERT_EQ(conmon(0, "Dev-A", "harbrook", &changed), AUD_SUCCESS);
    EXPECT_FALSE(changed);
    // Host, port and record equal those of the first advert, so the newly filled slot for network
    // 1 is the whole change. The node keeps its first spelling, as the third report shows.
    ASSERT_EQ(conmon(1, "dev-a", "harbrook", &changed), AUD_SUCCESS);  // found without case
    EXPECT_TRUE(changed);
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_DEVICE, DB_NODE_ADDED, "Dev-A"},
                                            {DB_NODE_DEVICE, DB_NODE_UNCHANGED, "Dev-A"},
                                            {DB_NODE_DEVICE, DB_NODE_CHANGED, "Dev-A"}}));
    db_browse_device* device = db_browse_tree_find_device(tree, "Dev-A");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(db_browse_tree_find_device(tree, "dev-a"), nullptr);  // exact name only
    // The default name is the host name without its domain: "dev-a-host.local." gives
    // "dev-a-host".
    EXPECT_STREQ(db_browse_device_get_default_name(device), "dev-a-host");
    EXPECT_EQ(device->host_name, "dev-a-host.local.");
    EXPECT_EQ(device->network_kinds[0], DB_BROWSE_TYPE_CONMON_DEVICE);
    EXPECT_EQ(device->network_kinds[1], DB_BROWSE_TYPE_CONMON_DEVICE);
    EXPECT_EQ(device->conmon.port, 8800);

    reports.clear();
    // Empties slot 0 only. The ConMon data is shared by the networks and must stay while one of
    // them still advertises it.
    ASSERT_EQ(db_browse_tree_remove_conmon_device(tree, 0, "Dev-A", &changed), AUD_SUCCESS);
    EXPECT_EQ(device->conmon.process_id, 7);  // still advertised on network 1
    ASSERT_EQ(db_browse_tree_remove_conmon_device(tree, 0, "Dev-A", &changed),
              AUD_SUCCESS);  // no report
    // The last slot empties here and the node goes with it, so device must not be used after this
    // line.
    ASSERT_EQ(db_browse_tree_remove_conmon_device(tree, 1, "Dev-A", &changed), AUD_SUCCESS);
    // Three successful removals give two reports, because the repeated one for network 0 found its
    // slot already empty.
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_DEVICE, DB_NODE_CHANGED, "Dev-A"},
                                            {DB_NODE_DEVICE, DB_NODE_REMOVED, "Dev-A"}}));
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 0u);
    EXPECT_EQ(db_browse_tree_remove_conmon_device(tree, 1, "Dev-A", &changed),
              DB_BROWSE_TREE_NO_DEVICE);
}

// Networks without a slot of their own share one. Both adverts below land in it, so the second
// adds nothing new.
TEST_F(BrowseTree, NetworksBeyondTheCountGoToTheOtherSlot) {
    // Lowered after the tree was made and still effective: network 1 had its own slot with a count
    // of 2, and with a count of 1 it no longer does.
    config.num_networks = 1;
    ASSERT_EQ(conmon(1, "Local"), AUD_SUCCESS);
    ASSERT_EQ(conmon(5, "Local"), AUD_SUCCESS);
    const db_browse_device* device = db_browse_tree_get_device(tree, 0);
    EXPECT_EQ(device->network_kinds[0], 0u);
    EXPECT_EQ(device->network_kinds[DB_BROWSE_SLOT_OTHER], DB_BROWSE_TYPE_CONMON_DEVICE);
    // Entry 0 is the addition for network 1. Network 5 falls into the same slot with an identical
    // advert, hence unchanged.
    EXPECT_EQ(std::get<1>(reports[1]), DB_NODE_UNCHANGED);
}

TEST_F(BrowseTree, DevicesSortWithoutCaseAndLongNamesAreRefused) {
    // "ALPHA" matches the existing "Alpha" without case, so four adverts make three devices and
    // the first spelling stays.
    for (const char* name : {"bravo", "Alpha", "charlie", "ALPHA"})
        ASSERT_EQ(conmon(0, name), AUD_SUCCESS);
    ASSERT_EQ(db_browse_tree_get_device_count(tree), 3u);
    EXPECT_STREQ(db_browse_tree_get_device(tree, 0)->name, "Alpha");
    EXPECT_STREQ(db_browse_tree_get_device(tree, 1)->name, "bravo");
    EXPECT_STREQ(db_browse_tree_get_device(tree, 2)->name, "charlie");
    EXPECT_EQ(conmon(0, "a-name-of-thirty-two-characters!"), AUD_ERR_INVALIDPARAMETER);
    // An index equal to the count yields null, and a null tree counts as empty, so callers can
    // loop without checking first.
    EXPECT_EQ(db_browse_tree_get_device(tree, 3), nullptr);
    EXPECT_EQ(db_browse_tree_get_device_count(nullptr), 0u);
}

// A label may arrive before anything else is known of its device, so the missing parents are made
// on the way. Reports run from parent to child when nodes appear and from child to parent when
// they go.
TEST_F(BrowseTree, ALabelForAnUnknownDeviceCreatesDeviceChannelAndLabel) {
    ASSERT_EQ(label(0, "Desk", "Talk", 3), AUD_SUCCESS);
    ASSERT_EQ(label(0, "Desk", "Talk", 3), AUD_SUCCESS);  // already there: no report
    ASSERT_EQ(label(1, "Desk", "Aux", 3), AUD_SUCCESS);
    // The channel is reported with an empty name because only labels have been seen so far, and
    // its own name comes with the default-name advert. "Aux" has the same id 3, so it joins the
    // existing channel.
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_DEVICE, DB_NODE_ADDED, "Desk"},
                                            {DB_NODE_CHANNEL, DB_NODE_ADDED, ""},
                                            {DB_NODE_LABEL, DB_NODE_ADDED, "Talk"},
                                            {DB_NODE_LABEL, DB_NODE_ADDED, "Aux"}}));
    const db_browse_channel* channel = db_browse_tree_find_device(tree, "Desk")->channels[0];
    ASSERT_EQ(channel->labels.size(), 2u);
    EXPECT_STREQ(channel->labels[0]->name, "Aux");  // byte-wise order
    EXPECT_EQ(channel->sample_rate, 48000u);

    // The default-name advert names the channel; channels sort by id.
    bool changed = false;
    // Id 3 finds the channel the label made, which takes the name "01" but keeps its 48000 rather
    // than this advert's 96000.
    ASSERT_EQ(db_browse_tree_update_channel(tree, 0, "Desk", "01", 3, 96000, nullptr, &changed),
              AUD_SUCCESS);
    ASSERT_EQ(db_browse_tree_update_channel(tree, 0, "Desk", "00", 1, 48000, nullptr, &changed),
              AUD_SUCCESS);
    const db_browse_device* device = db_browse_tree_find_device(tree, "Desk");
    ASSERT_EQ(device->channels.size(), 2u);
    // Id 1 was added last yet stands first, so an index into channels can shift whenever a channel
    // is added.
    EXPECT_EQ(device->channels[0]->id, 1);
    EXPECT_STREQ(device->channels[1]->name, "01");
    EXPECT_EQ(device->channels[1]->sample_rate, 48000u);  // the rate of the advert that made it

    reports.clear();
    // Labels and default names are withdrawn through the same call, which searches by name.
    // Channel 3 outlives both of its labels because "01" still holds it.
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 0, "Desk", "Talk", &changed), AUD_SUCCESS);
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 1, "Desk", "Aux", &changed), AUD_SUCCESS);
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 0, "Desk", "01", &changed), AUD_SUCCESS);
    // This was the last name on the last channel, and the device had no other advert, so channel
    // and device go together, channel first.
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 0, "Desk", "00", &changed), AUD_SUCCESS);
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_LABEL, DB_NODE_REMOVED, "Talk"},
                                            {DB_NODE_LABEL, DB_NODE_REMOVED, "Aux"},
                                            {DB_NODE_CHANNEL, DB_NODE_REMOVED, "01"},
                                            {DB_NODE_CHANNEL, DB_NODE_REMOVED, "00"},
                                            {DB_NODE_DEVICE, DB_NODE_REMOVED, "Desk"}}));
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 0, "Desk", "00", &changed),
              DB_BROWSE_TREE_NO_DEVICE);
    // The device has to exist again, or the next call would stop at the missing device and never
    // reach the missing channel.
    ASSERT_EQ(label(0, "Desk", "Talk", 3), AUD_SUCCESS);
    EXPECT_EQ(db_browse_tree_remove_channel_name(tree, 0, "Desk", "None", &changed),
              DB_BROWSE_TREE_NO_CHANNEL);
}

// PCM widths are kept as mask bits and other encodings as separate entries. Width 16 sets bit 1,
// 24 sets bit 2 and 32 sets bit 3, so 24 with 32 gives 0b1100.
TEST_F(BrowseTree, EncodingSets) {
    struct Case {
        std::vector<uint16_t> added;
        uint16_t widthMask;
        uint16_t firstPcm;
        std::vector<uint16_t> list;
    };
    // The list names a single PCM width, 24 in the third case although 16 came first. Other
    // encodings come out ascending and without duplicates: 97, 96, 97 becomes 96, 97.
    const Case cases[] = {
        {{24, 32}, 0b1100, 24, {24}},
        {{24, 96}, 0b0100, 24, {24, 96}},
        {{16, 24, 16}, 0b0110, 16, {24}},
        {{97, 96, 97}, 0, 0, {96, 97}},
    };
    for (const auto& c : cases) {
        db_encoding_set set{};
        for (const uint16_t e : c.added)
            EXPECT_EQ(db_encoding_set_add(&set, e), AUD_SUCCESS);
        db_encoding_list list{};
        db_encoding_set_to_list(&set, &list);
        EXPECT_EQ(set.pcm_width_mask, c.widthMask);
        EXPECT_EQ(set.first_pcm, c.firstPcm);
        // The first encoding added is remembered whether PCM or not, unlike first_pcm, which stays
        // 0 without a PCM width.
        EXPECT_EQ(set.first, c.added[0]);
        EXPECT_EQ(std::vector<uint16_t>(list.ids, list.ids + list.count), c.list);
    }
    // Eight non-PCM encodings, 100 to 107, fill the set, so a ninth is refused while a PCM width
    // still fits in the mask.
    db_encoding_set full{};
    for (uint16_t e = 100; e < 108; ++e)
        ASSERT_EQ(db_encoding_set_add(&full, e), AUD_SUCCESS);
    EXPECT_EQ(db_encoding_set_add(&full, 200), AUD_ERR_TRUNCATED);
    EXPECT_EQ(db_encoding_set_add(&full, 24), AUD_SUCCESS);  // PCM widths are not listed
    db_encoding_list list{};
    db_encoding_set_to_list(&full, &list);
    // The list also ends at eight. With 24 at the front only 100 to 106 fit, and 107 is left out.
    EXPECT_EQ(list.count, 8);
    EXPECT_EQ(list.ids[0], 24);
    EXPECT_EQ(list.ids[7], 106);
}

// The getter returns a pointer into the device, so comparing addresses shows which record was
// chosen. A nonzero ConMon id wins, then the media id, and null means neither has one.
TEST_F(BrowseTree, ManufacturerIdFallsBackFromConmonToMedia) {
    arc_txt_record media{};
    aud_id64_from_text(&media.manufacturer_id, "mediamf");
    const db_browse_advert advert{"x.local.", nullptr, 4440};
    bool changed = false;
    ASSERT_EQ(db_browse_tree_update_media_device(tree, 0, "X", &advert, &media, &changed),
              AUD_SUCCESS);
    const db_browse_device* device = db_browse_tree_find_device(tree, "X");
    ASSERT_NE(db_browse_device_get_manufacturer_id(device), nullptr);
    EXPECT_EQ(std::memcmp(db_browse_device_get_manufacturer_id(device)->data, "mediamf", 7), 0);
    ASSERT_EQ(conmon(0, "X", ""), AUD_SUCCESS);  // "mf" missing: all zero
    EXPECT_EQ(db_browse_device_get_manufacturer_id(device), &device->media.manufacturer_id);
    ASSERT_EQ(conmon(0, "X", "cmcmf"), AUD_SUCCESS);
    EXPECT_EQ(db_browse_device_get_manufacturer_id(device), &device->conmon.manufacturer_id);
    // The ConMon advert still holds the device, so the pointer stays valid. With the media record
    // withdrawn, a zero ConMon id has nothing to fall back on.
    ASSERT_EQ(db_browse_tree_remove_media_device(tree, 0, "X", &changed), AUD_SUCCESS);
    ASSERT_EQ(conmon(0, "X", ""), AUD_SUCCESS);
    EXPECT_EQ(db_browse_device_get_manufacturer_id(device), nullptr);
    EXPECT_EQ(db_browse_device_get_model_id(device), nullptr);
}

TEST_F(BrowseTree, ClearingReportsRemovalsOnlyWhenAsked) {
    ASSERT_EQ(conmon(0, "A"), AUD_SUCCESS);
    ASSERT_EQ(label(0, "B", "L", 1), AUD_SUCCESS);
    reports.clear();
    // B also has a channel and a label, but a clear reports the device alone, so a listener must
    // drop the children along with it.
    db_browse_tree_clear(tree, true);
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_DEVICE, DB_NODE_REMOVED, "A"},
                                            {DB_NODE_DEVICE, DB_NODE_REMOVED, "B"}}));
    ASSERT_EQ(conmon(0, "A"), AUD_SUCCESS);
    reports.clear();
    db_browse_tree_clear(tree, false);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(db_browse_tree_get_device_count(tree), 0u);
}

// Builds the smallest description the tests need; id, version and origin form the o= line that
// identifies a session. The caller owns the result until the tree accepts it.
sdp* description(uint64_t id, uint64_t version, const char* origin, const char* name = "s") {
    const std::string text = "v=0\no=- " + std::to_string(id) + " " + std::to_string(version) +
                             " IN IP4 " + origin + "\ns=" + name + "\nt=0 0\n";
    sdp* out = nullptr;
    EXPECT_EQ(sdp_from_text(text.data(), text.size(), &out), AUD_SUCCESS);
    return out;
}

TEST_F(BrowseTree, SdpVersionAndReplaceRules) {
    const uint32_t SAP = DB_BROWSE_TYPE_SAP;
    bool changed = false;
    ASSERT_EQ(db_browse_tree_add_sdp(tree, SAP, "a1", description(1, 5, "10.0.0.1"), &changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(db_browse_tree_add_sdp(tree, SAP, "b2", description(2, 1, "10.0.0.1"), &changed), 0);

    struct Case {
        const char* name;
        uint64_t id, version;
        const char* origin;
        const char* sessionName;
        int result;
        std::vector<Report> reports;
    };
    // The cases build on each other, so their order matters. The entry starts as a1 at version 5,
    // becomes c3 at the same version, then d4 at version 6, and e5 is added beside it.
    const Case cases[] = {
        // Same name and origin: refused whatever the version.
        {"a1", 1, 9, "10.0.0.1", "s", 1, {}},
        // Same session from the same origin at a lower version: refused.
        {"c3", 1, 4, "10.0.0.1", "s", 1, {}},
        // An equal version with the same text replaces silently.
        {"c3", 1, 5, "10.0.0.1", "s", 0, {}},
        // A higher version with another text replaces and reports a change.
        {"d4", 1, 6, "10.0.0.1", "t", 0, {{DB_NODE_SDP, DB_NODE_CHANGED, "d4"}}},
        // The same session id from another origin is another session.
        {"e5", 1, 6, "10.0.0.2", "t", 0, {{DB_NODE_SDP, DB_NODE_ADDED, "e5"}}},
    };
    for (const auto& c : cases) {
        reports.clear();
        sdp* d = description(c.id, c.version, c.origin, c.sessionName);
        changed = false;
        const int result = db_browse_tree_add_sdp(tree, SAP, c.name, d, &changed);
        EXPECT_EQ(result, c.result) << c.name;
        // The flag says that the tree took the description, not that it reported something: the
        // equal version sets it without any report.
        EXPECT_EQ(changed, result == 0) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
        // A refused description still belongs to the caller, while an accepted one belongs to the
        // tree and must not be deleted here.
        if (result != 0) sdp_delete(d);
    }
    ASSERT_EQ(tree->sdps.size(), 3u);
    EXPECT_EQ(tree->sdps[0]->name, "d4");  // replaced in place
    EXPECT_EQ(tree->sdps[2]->name, "e5");

    // Removal by name, by session at a version not above the given one, and unknown entries.
    reports.clear();
    // The stored session 2 has version 1. A request at version 0 is older and removes nothing; the
    // one at version 3 below does, even though no entry is called "x". The caller keeps ownership
    // either way.
    sdp* older = description(2, 0, "10.0.0.1");
    EXPECT_EQ(db_browse_tree_remove_sdp(tree, SAP, "x", older, &changed), DB_BROWSE_TREE_NO_SDP);
    sdp_delete(older);
    sdp* newer = description(2, 3, "10.0.0.1");
    EXPECT_EQ(db_browse_tree_remove_sdp(tree, SAP, "x", newer, &changed), 0);
    sdp_delete(newer);
    // Without a description the name alone decides, but the source must match too: d4 came from
    // SAP and is not found as a domain entry.
    EXPECT_EQ(db_browse_tree_remove_sdp(tree, SAP, "e5", nullptr, &changed), 0);
    EXPECT_EQ(db_browse_tree_remove_sdp(tree, DB_BROWSE_TYPE_DOMAIN_SDP, "d4", nullptr, &changed),
              DB_BROWSE_TREE_NO_SDP);
    // The first report carries the stored name "b2", not the "x" given in the request.
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_SDP, DB_NODE_REMOVED, "b2"},
                                            {DB_NODE_SDP, DB_NODE_REMOVED, "e5"}}));

    // Clearing reports devices first, then SDP entries.
    ASSERT_EQ(conmon(0, "Dev-A"), 0);
    reports.clear();
    db_browse_tree_clear(tree, true);
    EXPECT_EQ(reports, (std::vector<Report>{{DB_NODE_DEVICE, DB_NODE_REMOVED, "Dev-A"},
                                            {DB_NODE_SDP, DB_NODE_REMOVED, "d4"}}));
    EXPECT_TRUE(tree->sdps.empty());
}

}  // namespace
