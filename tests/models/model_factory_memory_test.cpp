// The factory when memory runs out part way through building a device: the failure reaches the
// caller, whatever was built is released (the sanitizer build reports any leak) and this
// thread's current device is null.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "models/model_factory.h"
#include "settings/current_device.h"

namespace {

// Allocations left before the next one fails; negative: none fails.
thread_local long allocationsLeft = -1;

void* allocate(std::size_t size) {
    if (allocationsLeft == 0) throw std::bad_alloc();
    if (allocationsLeft > 0) --allocationsLeft;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

TEST(ModelFactoryMemory, FailureAtAnyAllocationReleasesThePartlyBuiltDevice) {
    for (const wchar_t* model : {L"614", L"618", L"616", L"8422"}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(model)));
        const DeviceIdentity identity{L"Harbrook", L"dev", L"dev", model, L"product", false, true};
        DevicePtr previous = createDeviceModel(identity);
        ASSERT_NE(previous, nullptr);
        bool built = false;
        for (long failAt = 0; !built && failAt < 10000; ++failAt) {
            DeviceIdentity copy = identity;  // copied before allocations start to fail
            g_currentDevice = previous.get();
            allocationsLeft = failAt;
            try {
                DevicePtr device = createDeviceModel(std::move(copy));
                allocationsLeft = -1;
                built = true;
                EXPECT_EQ(g_currentDevice, device.get());
            } catch (const std::bad_alloc&) {
                allocationsLeft = -1;
                EXPECT_EQ(g_currentDevice, nullptr) << "failing allocation " << failAt;
            }
        }
        EXPECT_TRUE(built);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
