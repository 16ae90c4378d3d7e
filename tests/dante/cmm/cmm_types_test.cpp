/*
 * Checks the helpers that work on interface lists, configs and states in memory, without any
 * message. The options list stands for what a device offers, and a config is built by picking
 * entries from it by hardware address. Lookups return pointers into the structure they are given,
 * or null when nothing matches.
 */
#include "dante/cmm/cmm_types.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The last address byte is i + 1, so the entries end in 1, 2 and 3 and an address ending in 9 is
// surely absent.
cmm_interface_list options() {
    cmm_interface_list list{};
    list.count = 3;
    const char16_t* names[] = {u"Ethernet", u"Ethernet 2", u"Wi-Fi"};
    for (uint16_t i = 0; i < 3; ++i) {
        std::memcpy(list.entries[i].name, names[i],
                    (std::char_traits<char16_t>::length(names[i]) + 1) * sizeof(char16_t));
        list.entries[i].mac[0] = 0x02;
        list.entries[i].mac[5] = static_cast<uint8_t>(i + 1);
    }
    return list;
}

}  // namespace

TEST(CmmTypesTest, SystemStatusTexts) {
    // The index is the status value: 0 to 4 have a text, while 5 and anything above share the last
    // one.
    const char* texts[] = {"Unknown",        "Ready",           "Changing",
                           "Invalid Config", "Options Changed", "???"};
    for (uint16_t status = 0; status < 6; ++status) {
        SCOPED_TRACE(status);
        EXPECT_STREQ(cmm_system_status_to_string(status), texts[status]);
    }
    EXPECT_STREQ(cmm_system_status_to_string(0xFFFF), "???");
}

TEST(CmmTypesTest, ConfigEditing) {
    const cmm_interface_list offered = options();
    cmm_interface_list config{};
    const uint8_t absent[CMM_MAC_SIZE] = {0x02, 0, 0, 0, 0, 9};
    // An address that is not on offer is a data error and leaves the config as it was.
    EXPECT_EQ(cmm_config_add_interface(&config, &offered, absent), AUD_ERR_INVALIDDATA);
    EXPECT_EQ(config.count, 0);
    EXPECT_EQ(cmm_config_add_interface(&config, &offered, offered.entries[1].mac), AUD_SUCCESS);
    // An entry for no interface takes up a place and is counted, so the config is now full.
    EXPECT_EQ(cmm_config_add_none(&config), AUD_SUCCESS);
    EXPECT_EQ(config.count, 2);
    EXPECT_EQ(std::u16string(config.entries[0].name), u"Ethernet 2");
    EXPECT_FALSE(cmm_interface_is_set(&config.entries[1]));
    // A config holds two entries.
    EXPECT_EQ(cmm_config_add_none(&config), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_config_add_interface(&config, &offered, offered.entries[0].mac),
              AUD_ERR_INVALIDPARAMETER);
    // This address is also absent from the offer, which alone would give AUD_ERR_INVALIDDATA, so
    // the null config is noticed first.
    EXPECT_EQ(cmm_config_add_interface(nullptr, &offered, absent), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(cmm_config_clear(&config), AUD_SUCCESS);
    EXPECT_EQ(cmm_interface_list_get_count(&config), 0);
    EXPECT_EQ(cmm_config_clear(nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST(CmmTypesTest, ListLookups) {
    const cmm_interface_list list = options();
    // Names must match in full and in case: neither the lower-case form nor "Ethernet ", a mere
    // prefix of the second name, finds an entry.
    EXPECT_EQ(cmm_interface_list_find_by_name(&list, u"Ethernet 2"), &list.entries[1]);
    EXPECT_EQ(cmm_interface_list_find_by_name(&list, u"ethernet 2"), nullptr);
    EXPECT_EQ(cmm_interface_list_find_by_name(&list, u"Ethernet "), nullptr);
    EXPECT_EQ(cmm_interface_list_get_entry(&list, 2), &list.entries[2]);
    // Index 3 equals the count, so it is the first one out of range.
    EXPECT_EQ(cmm_interface_list_get_entry(&list, 3), nullptr);
    EXPECT_EQ(cmm_interface_get_mac(&list.entries[2])[5], 3);
    EXPECT_TRUE(cmm_interface_is_set(nullptr));
    EXPECT_EQ(cmm_interface_list_get_count(nullptr), 0);
    EXPECT_EQ(cmm_interface_get_mac(nullptr), nullptr);
}

TEST(CmmTypesTest, StateGetters) {
    cmm_state state{};
    state.current_config.count = 1;
    state.pending_config.count = 1;
    state.process_count = 1;
    state.processes[0].id = 12;
    state.processes[0].locked = true;
    struct Case {
        uint16_t status;
        bool current;
        bool pending;
    };
    const Case cases[] = {{CMM_SYSTEM_STATUS_UNKNOWN, false, false},
                          {CMM_SYSTEM_STATUS_READY, true, false},
                          {CMM_SYSTEM_STATUS_CHANGING, true, true},
                          {CMM_SYSTEM_STATUS_INVALID_CONFIG, true, false}};
    // Both configs have an entry in every round, so a null result comes from the status alone. The
    // pending config shows up just while the state is changing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        state.system_status = c.status;
        EXPECT_EQ(cmm_state_get_current_config(&state) != nullptr, c.current);
        EXPECT_EQ(cmm_state_get_pending_config(&state) != nullptr, c.pending);
    }
    EXPECT_EQ(cmm_process_get_id(cmm_state_get_process(&state, 0)), 12u);
    EXPECT_TRUE(cmm_process_is_locked(cmm_state_get_process(&state, 0)));
    EXPECT_EQ(cmm_state_get_process(&state, 1), nullptr);
    EXPECT_EQ(cmm_state_get_process_count(nullptr), 0);
    EXPECT_EQ(cmm_state_get_device_name(nullptr), nullptr);
    // A build number of 300 does not fit in one byte, so a getter that narrowed it would be
    // caught.
    cmm_info info{{8, 1, 300}, 2};
    cmm_version version{};
    EXPECT_EQ(cmm_info_get_version(&info, &version), AUD_SUCCESS);
    EXPECT_EQ(version.build, 300);
    EXPECT_EQ(cmm_info_get_max_networks(&info), 2);
    EXPECT_EQ(cmm_info_get_version(nullptr, &version), AUD_ERR_INVALIDPARAMETER);
}
