/*
 * Checks the domain handler while no server is involved, then the UUID comparison and the domain
 * list by themselves. The fixture makes an environment, creates a handler in it and deletes them
 * in reverse order. A hook records its calls in a global log, which has to be cleared before the
 * handler is created because the hook already runs during creation. The argument tests make their
 * own environment, and the list tests work on a bare list with no handler.
 */
#include "dante/domain/dante_domain_handler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dante/domain/dante_domain_list.h"

namespace {

struct HookLog {
    int domain_changes = 0;
    dapi_handle* owner_seen = nullptr;
};
// Global because the hooks are plain functions without captures. They receive the owner handle and
// nothing else.
HookLog g_hooks;

class DomainHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hooks = HookLog{};
        ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env), AUD_SUCCESS);
        // The packet and connection hooks are left null, and creation must accept that.
        const dante_domain_handler_hooks hooks{
            nullptr,
            [](dapi_handle* owner) {
                ++g_hooks.domain_changes;
                g_hooks.owner_seen = owner;
            },
            nullptr,
        };
        ASSERT_EQ(dante_domain_handler_new(env, owner, &hooks, nullptr, &handler), AUD_SUCCESS);
    }
    void TearDown() override {
        dante_domain_handler_delete(handler);
        aud_env_delete(env);
    }

    aud_env* env = nullptr;
    // An address that is not null and easy to recognise, so the hook can prove it was given this
    // very value.
    dapi_handle* owner = reinterpret_cast<dapi_handle*>(&g_hooks);  // only handed back
    dante_domain_handler* handler = nullptr;
};

TEST_F(DomainHandlerTest, StartsDisabledWithTheAdhocDomainCurrent) {
    EXPECT_EQ(g_hooks.domain_changes, 1);  // the ad-hoc pseudo-domain became current
    EXPECT_EQ(g_hooks.owner_seen, owner);
    EXPECT_EQ(dante_domain_handler_get_state(handler), DANTE_DOMAIN_HANDLER_STATE_DISABLED);

    // The entry carries its own flags, 5 and all ones, while the two getters below still give 0.
    // The two sources must not be mixed up.
    const dante_domain current = dante_domain_handler_get_current_domain(handler);
    EXPECT_EQ(dante_domain_uuid_compare(current.uuid, DANTE_DOMAIN_UUID_ADHOC), 0);
    EXPECT_EQ(current.id16, 0xFFFF);
    EXPECT_STREQ(current.name, "");
    EXPECT_EQ(current.policy_flags, 5u);
    EXPECT_EQ(current.capability_mask, 0xFFFFFFFFu);
    // The words the runtime is given start at 0 until a domain list arrives.
    EXPECT_EQ(dante_domain_handler_get_policy_flags(handler), 0u);
    EXPECT_EQ(dante_domain_handler_get_capability_mask(handler), 0u);
}

TEST_F(DomainHandlerTest, NothingCanBeSentWithoutAConnection) {
    // A well-formed pointer and length, so the refusal can come from the missing connection alone.
    // The endpoint query reports the same situation with another code, AUD_ERR_NOTCONN.
    const uint8_t packet[8] = {0, 8, 0, 1, 0x10, 0, 0, 0};
    EXPECT_EQ(dante_domain_handler_send_ddp(handler, packet, sizeof packet), AUD_ERR_INVALIDSTATE);
    aud_sockaddr address{};
    EXPECT_EQ(dante_domain_handler_get_ddm_endpoint(handler, 0, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ(dante_domain_handler_get_ddm_endpoint(handler, 1, &address), AUD_ERR_NOTCONN);
}

TEST(DomainHandlerArguments, NullsAreRefusedOrGiveNothing) {
    aud_env* env = nullptr;
    ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env), AUD_SUCCESS);
    // A pointer that is not null and never followed. It shows that a failed creation sets the
    // output to null instead of leaving it alone.
    dante_domain_handler* handler = reinterpret_cast<dante_domain_handler*>(1);
    EXPECT_EQ(dante_domain_handler_new(nullptr, nullptr, nullptr, nullptr, &handler),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(dante_domain_handler_new(env, nullptr, nullptr, nullptr, nullptr),
              AUD_ERR_INVALIDPARAMETER);
    // Without hooks the client is made all the same.
    const uint32_t keepalive = 10;
    ASSERT_EQ(dante_domain_handler_new(env, nullptr, nullptr, &keepalive, &handler), AUD_SUCCESS);
    // The handler is not connected either, so this shows that arguments are checked before the
    // state.
    EXPECT_EQ(dante_domain_handler_send_ddp(handler, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
    dante_domain_handler_delete(handler);
    aud_env_delete(env);

    // A null handler gives an all-zero domain, not the ad-hoc entry a new handler starts with.
    const dante_domain none = dante_domain_handler_get_current_domain(nullptr);
    const dante_domain zero{};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
    EXPECT_EQ(dante_domain_handler_get_state(nullptr), DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    EXPECT_EQ(dante_domain_handler_get_policy_flags(nullptr), 0u);
    EXPECT_EQ(dante_domain_handler_get_capability_mask(nullptr), 0u);
    EXPECT_EQ(dante_domain_handler_send_ddp(nullptr, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
    aud_sockaddr address{};
    EXPECT_EQ(dante_domain_handler_get_ddm_endpoint(nullptr, 0, &address),
              AUD_ERR_INVALIDPARAMETER);
    dante_domain_handler_delete(nullptr);
}

TEST(DomainUuid, CompareByteByByte) {
    uint8_t a[16], b[16];
    std::memset(a, 0x11, sizeof a);
    std::memcpy(b, a, sizeof b);
    EXPECT_EQ(dante_domain_uuid_compare(a, b), 0);
    // The difference sits in the last byte, so a comparison that stops short of 16 bytes would
    // miss it.
    b[15] = 0x12;
    EXPECT_NE(dante_domain_uuid_compare(a, b), 0);
    EXPECT_NE(dante_domain_uuid_compare(a, nullptr), 0);
    EXPECT_NE(dante_domain_uuid_compare(nullptr, b), 0);
}

TEST(DomainList, GrowsAndResetsToTheAdhocEntry) {
    dante_domain_list list{};
    // From an empty list, twice the capacity is 0, so the 4 asked for decide.
    ASSERT_EQ(dante_domain_list_reserve(&list, 4), AUD_SUCCESS);
    EXPECT_EQ(list.capacity, 4u);
    // Filled in so that the reset can show which fields it keeps and which, like the name, it
    // overwrites.
    list.entries[0].access = DANTE_DOMAIN_ACCESS_READ_ONLY;
    std::strcpy(list.entries[0].clock_subdomain, "_DFLT");
    std::strcpy(list.entries[0].name, "studio");

    // The 5 counts further domains, and the ad-hoc entry comes on top: 6 are needed.
    ASSERT_EQ(dante_domain_list_reset_with_adhoc(&list, 5), AUD_SUCCESS);
    EXPECT_EQ(list.capacity, 8u);  // twice the capacity beats the 6 needed
    EXPECT_EQ(list.count, 1u);
    // Taken after the reset, as growing the list may move its entries.
    const dante_domain& adhoc = list.entries[0];
    EXPECT_EQ(dante_domain_uuid_compare(adhoc.uuid, DANTE_DOMAIN_UUID_ADHOC), 0);
    EXPECT_EQ(adhoc.id16, 0xFFFF);
    EXPECT_STREQ(adhoc.name, "");
    // Access and clock subdomain keep what the entry held.
    EXPECT_EQ(adhoc.access, DANTE_DOMAIN_ACCESS_READ_ONLY);
    EXPECT_STREQ(adhoc.clock_subdomain, "_DFLT");
    // The new entries are zeroed.
    const dante_domain zero{};
    EXPECT_EQ(std::memcmp(&list.entries[7], &zero, sizeof zero), 0);

    EXPECT_EQ(dante_domain_list_find(&list, DANTE_DOMAIN_UUID_ADHOC), &list.entries[0]);
    // The unused entries behind count are zeroed and would match this id, so the search must stop
    // at count.
    EXPECT_EQ(dante_domain_list_find(&list, zero.uuid), nullptr);
    dante_domain_list_free(&list);
    // Freeing leaves an empty list behind, not a pointer to released memory.
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0u);
}

}  // namespace
