// The listing's property query: a running instrument's silence is awaited for the query's
// time-out on the pause's clock, however long each pause really lasts.
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"
#include "devices/Pause.h"
#include "firmware/KbootVersionQuery.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

// Each pause of ms lets stretch * ms pass on its clock: a loaded machine's oversleeping.
class StretchedPause final : public Pause {
  public:
    explicit StretchedPause(int stretch) : stretch_(stretch) {}
    void pauseMs(int ms) override {
        ++pauses;
        clock_.ms += int64_t{ms} * stretch_;
    }
    const Clock& clock() const override { return clock_; }
    int pauses = 0;

  private:
    struct Advanced final : Clock {
        int64_t nowMs() const override { return ms; }
        int64_t ms = 0;
    };
    int stretch_;
    Advanced clock_;
};

TEST(KbootVersionQuery, WaitsOutTheTimeOutOnTheClockNotInPauses) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    sim::SimulatedInstrument running(bus, kinds.loom, "R1");
    running.switchTo(sim::InstrumentMode::Running);
    sim::SimulatedInstrument waiting(bus, kinds.pike, "K1");
    waiting.switchTo(sim::InstrumentMode::Kboot);
    const std::vector<std::string> paths = {bus.enumerate(0, 0)[0].path,
                                            bus.enumerate(0, 0)[1].path};
    struct Case {
        int stretch;
        int pauses;  // until the clock has passed the time-out
    };
    for (const Case c : {Case{1, 10}, Case{3, 4}, Case{20, 1}}) {
        SCOPED_TRACE(c.stretch);
        StretchedPause pause(c.stretch);
        KbootVersionQuery query(bus, nullptr, pause);
        const std::vector<std::optional<uint32_t>> versions = query.query(paths);
        ASSERT_EQ(versions.size(), 2u);
        EXPECT_FALSE(versions[0]);
        EXPECT_EQ(versions[1], 0x4B020800u);
        EXPECT_EQ(pause.pauses, c.pauses);
        EXPECT_EQ(KbootVersionQuery::kAnswerTimeoutMs, 10 * KbootVersionQuery::kPollPauseMs);
    }
}

}  // namespace
}  // namespace orvanta
