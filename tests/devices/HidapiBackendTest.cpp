#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "devices/HidapiBackend.h"
#include "devices/KnownKinds.h"

namespace orvanta {
namespace {

// These machines have no USB HID instrument attached: the real backend finds nothing.
TEST(HidapiBackend, FindsNoInstrumentOnAMachineWithoutOne) {
    HidapiBackend backend;
    DeviceLink link(backend);
    KnownKinds kinds;
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        const DeviceKind& kind = kinds.catalogue.kindAt(i);
        EXPECT_FALSE(link.probe(kind.usbVendorId(), kind.usbProductId())) << kind.displayName;
    }
    EXPECT_FALSE(link.probe(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId));
    EXPECT_EQ(link.count(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId), 0);
    EXPECT_FALSE(link.openPath("/dev/no-such-hidraw"));
    EXPECT_FALSE(link.open(kinds.loom.usbVendorId(), kinds.loom.usbProductId()));
    link.close();
    link.close();
    EXPECT_FALSE(link.isOpen());
}

// The refusal and its reason come from the system: errno's words, not hidapi's sentence.
TEST(HidapiBackend, SaysWhyAPathDoesNotOpen) {
    HidapiBackend backend;
    const HidOpenAttempt attempt = backend.tryOpenPath("/dev/no-such-hidraw");
    EXPECT_FALSE(attempt.handle);
#ifndef _WIN32
    EXPECT_EQ(attempt.refusal, OpenRefusal::Gone);
    EXPECT_EQ(attempt.reason, "No such file or directory");
#else
    EXPECT_NE(attempt.refusal, OpenRefusal::None);
#endif
}

// Threads that share one backend (instruments updated side by side) enumerate and open at
// once; hidapi's global state (its start-up, the global error text) is not safe for that, so
// the backend lets them take turns. ThreadSanitizer sees hidapi's own accesses too.
TEST(HidapiBackend, ThreadsSharingItEnumerateAndOpenAtOnce) {
    HidapiBackend backend;
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                backend.enumerate(0, 0);
                const HidOpenAttempt attempt = backend.tryOpenPath("/dev/no-such-hidraw");
                if (attempt.handle || attempt.refusal == OpenRefusal::None) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orvanta
