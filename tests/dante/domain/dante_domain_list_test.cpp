/*
 * Checks how a stored domain list takes a complete list or a merge over an id range, and how the
 * current domain follows such a list. `domain` builds entries by hand, and `List` appends them to
 * a C list and frees it when the scope ends. The list tests preset a `changed` flag and then
 * compare the flag and the resulting order of ids. The current-domain test goes through one
 * sequence in which each step starts from the state the step before left.
 */
#include "dante/domain/dante_domain_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dante/domain/dante_domain_current.h"

namespace {

// Puts only the low byte of id16 into the uuid, so 0x0001 and 0x0101 would give equal uuids. The
// name is copied without a length check and has to fit the record's name array, its terminator
// included.
dante_domain domain(uint16_t id16, const char* name, uint32_t policy = 1, uint32_t mask = 1) {
    dante_domain d{};
    d.uuid[0] = 0x10;
    d.uuid[15] = static_cast<uint8_t>(id16);
    d.id16 = id16;
    std::strcpy(d.name, name);
    d.access = DANTE_DOMAIN_ACCESS_READ_WRITE;
    d.policy_flags = policy;
    d.capability_mask = mask;
    return d;
}

struct List {
    dante_domain_list list{};
    explicit List(const std::vector<dante_domain>& entries) {
        for (const dante_domain& d : entries)
            EXPECT_EQ(dante_domain_list_append(&list, d), AUD_SUCCESS);
    }
    ~List() { dante_domain_list_free(&list); }
    std::vector<uint16_t> ids() const {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < list.count; ++i)
            out.push_back(list.entries[i].id16);
        return out;
    }
};

TEST(DanteDomainList, AppliesACompleteListAndTellsWhetherItChanged) {
    List stored({domain(1, "a"), domain(2, "b")});
    List same({domain(1, "a"), domain(2, "b")});
    // Starts as true so that the expected false has to be written by the call.
    bool changed = true;
    ASSERT_EQ(dante_domain_list_apply_complete(&stored.list, &same.list, &changed), AUD_SUCCESS);
    EXPECT_FALSE(changed);
    List longer({domain(1, "a"), domain(2, "b"), domain(3, "c")});
    ASSERT_EQ(dante_domain_list_apply_complete(&stored.list, &longer.list, &changed), AUD_SUCCESS);
    EXPECT_TRUE(changed);
    EXPECT_EQ(stored.ids(), (std::vector<uint16_t>{1, 2, 3}));
    // Same count and same ids, with one name differing in case alone: "b" against "B" counts as a
    // change.
    List renamed({domain(1, "a"), domain(2, "B"), domain(3, "c")});
    ASSERT_EQ(dante_domain_list_apply_complete(&stored.list, &renamed.list, &changed), AUD_SUCCESS);
    EXPECT_TRUE(changed);
}

TEST(DanteDomainList, MergesAPartOverItsRange) {
    struct Case {
        std::vector<dante_domain> part;
        std::vector<uint16_t> ids;
        bool changed;
    };
    const Case cases[] = {
        // 2 replaced by an equal entry, 5 removed (in range, absent), 12 appended, 0 never.
        {{domain(2, "b"), domain(12, "l"), domain(0, "zero")}, {1, 2, 11, 0xFFFF, 12}, true},
        {{domain(2, "b"), domain(5, "e")}, {1, 2, 5, 11, 0xFFFF}, false},
        {{domain(2, "b2"), domain(5, "e")}, {1, 2, 5, 11, 0xFFFF}, true},
    };
    // The merge range is 2 to 10. Stored 1, 11 and 0xFFFF lie outside it and stay although the
    // part lacks them, while 5 lies inside and goes when the part omits it. An id from the part
    // may lie outside the range: 12 is still appended.
    for (const Case& c : cases) {
        List stored(
            {domain(1, "a"), domain(2, "b"), domain(5, "e"), domain(11, "k"), domain(0xFFFF, "")});
        List part(c.part);
        // The opposite of the expected value, so a merge that leaves the flag alone fails.
        bool changed = !c.changed;
        ASSERT_EQ(dante_domain_list_merge(&stored.list, &part.list, 2, 10, &changed), AUD_SUCCESS);
        EXPECT_EQ(stored.ids(), c.ids);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(DanteDomainCurrent, FollowsTheListAndFallsBackToAdhoc) {
    List list({domain(0xFFFF, ""), domain(1, "a", 4, 0x7)});
    dante_domain_set_adhoc(&list.list.entries[0]);
    dante_domain_current current{};
    dante_domain_current_make(&current, list.list.entries[0]);

    // The selected domain's rules hold from the moment it is selected.
    dante_domain_current_change change{};
    ASSERT_EQ(dante_domain_current_select(&current, &list.list, list.list.entries[1].uuid, &change),
              AUD_SUCCESS);
    EXPECT_TRUE(change.domain_changed);
    EXPECT_TRUE(change.notify_owner);
    EXPECT_EQ(current.policy_flags, 4u);
    EXPECT_EQ(current.capability_mask, 0x7u);

    // A new list with other rules for the same domain: taken, owner told, no domain change.
    List updated({list.list.entries[0], domain(1, "a", 1, 0xF)});
    // The entry has the uuid of the selected domain but policy 1 for 4 and mask 0xF for 0x7, so
    // the record is refreshed and the selection stays.
    change = dante_domain_current_check(&current, &updated.list);
    EXPECT_FALSE(change.domain_changed);
    EXPECT_TRUE(change.notify_owner);
    EXPECT_EQ(current.capability_mask, 0xFu);

    // The domain disappears: the ad-hoc pseudo-domain becomes current.
    List without({list.list.entries[0]});
    change = dante_domain_current_check(&current, &without.list);
    EXPECT_TRUE(change.domain_changed);
    EXPECT_EQ(current.record.id16, DANTE_DOMAIN_ID16_ADHOC);

    const uint8_t unknown[16] = {9};
    EXPECT_EQ(dante_domain_current_select(&current, &without.list, unknown, &change),
              AUD_ERR_NOTFOUND);
}

TEST(DanteDomain, NamesAccessAndWritesUuids) {
    EXPECT_STREQ(dante_domain_access_to_string(3), "READ_WRITE");
    EXPECT_STREQ(dante_domain_access_to_string(4), "???");
    const uint8_t uuid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    char text[DANTE_DOMAIN_UUID_TEXT_SIZE];
    ASSERT_EQ(dante_domain_uuid_to_string(uuid, text), AUD_SUCCESS);
    // The 16 bytes are written in order as lower-case hex in groups of 4, 2, 2, 2 and 6 bytes.
    EXPECT_STREQ(text, "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(dante_domain_uuid_to_string(nullptr, text), AUD_ERR_INVALIDPARAMETER);
}

}  // namespace
