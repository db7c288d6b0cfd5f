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

// A run on many instruments looks for and opens devices from a thread per instrument, while
// hidapi keeps one error text per process that each of these calls frees and replaces.
TEST(HidapiBackend, LooksForAndOpensDevicesFromManyThreadsAtOnce) {
    HidapiBackend backend;
    KnownKinds kinds;
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (!backend.enumerate(kinds.loom.usbVendorId(), kinds.loom.usbProductId())
                         .empty() ||
                    backend.open(kinds.loom.usbVendorId(), kinds.loom.usbProductId()) ||
                    backend.tryOpenPath("/dev/no-such-hidraw").handle) {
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
