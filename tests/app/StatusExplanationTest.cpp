// The explanation the window shows with its status: worded for a window, with the run's values,
// and naming the instruments a search found but could not open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FailureExplanations.h"
#include "app/StatusExplanation.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using testing::RecordingWindow;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Nothing can be typed in the window: no option, no command, and every placeholder filled.
TEST(StatusExplanation, TheWindowsWordingNamesNoCommandLineOption) {
    const FailureContext context{"Brio", "brio", 10, 20, "/fw/my brio.hex"};
    int worded = 0;
    for (const FailureExplanation& entry : failureExplanations()) {
        const std::optional<int> code =
            entry.code >= 0 ? std::optional<int>(entry.code) : std::nullopt;
        const HandlerOutcome outcome(entry.shownAs, entry.fault, code, 0x0ABCD);
        const std::string text =
            explainFailure(outcome, entry.direction, context, Reader::Window).value_or("");
        const std::string shown = failureStatusText(entry);
        if (text.empty()) {
            continue;  // the lead of a combined code explains nothing alone
        }
        ++worded;
        EXPECT_FALSE(contains(text, "--")) << shown << ": " << text;
        EXPECT_FALSE(contains(text, "orvanta-cli inspect")) << shown << ": " << text;
        EXPECT_FALSE(contains(text, "{")) << shown << ": " << text;
        EXPECT_FALSE(contains(text, "'/fw/my brio.hex'")) << shown << ": " << text;
    }
    EXPECT_GT(worded, 40);
    // The command line keeps its own words.
    EXPECT_TRUE(contains(
        *explainFailure({HandlerTask::Update, Fault::NoBootloader}, Direction::Any, context),
        "--wait SECONDS"));
}

// What each status the window ends with explains, the run's kind and chosen file filled in.
TEST(StatusExplanation, EachOutcomeIsExplainedWithTheRunsValues) {
    const struct {
        const char* name;
        HandlerOutcome outcome;
        const char* chosen;  // the dialog's answer before it, or null
        const char* saying;  // empty: no explanation
    } cases[] = {
        {"not this kind's file",
         {HandlerTask::Update, Fault::FileRefused, 1},
         "/fw/nimbus.hex",
         "does not contain \"brio\": the file is not meant for a Brio"},
        {"does not load",
         {HandlerTask::Update, Fault::FileRefused, 3},
         "/fw/my brio.hex",
         "The file /fw/my brio.hex does not load completely into the Brio's flash"},
        {"no bootloader",
         {HandlerTask::Update, Fault::NoBootloader},
         nullptr,
         "press the instrument's reset button"},
        {"wrong presets file",
         {HandlerTask::LoadPresets, Fault::FileRefused},
         "/nowhere/x.orv",
         "The file has no readable bytes, but a Brio preset file has"},
        {"restart device",
         {HandlerTask::SavePresets, Fault::InBootloader},
         nullptr,
         "runs its bootloader"},
        {"in use", {HandlerTask::Update, Fault::InUse}, nullptr, "Try again when it has finished"},
        {"nothing found",
         {HandlerTask::FindDevices, Fault::NoDevices},
         nullptr,
         "No known instrument answered"},
        {"updated", {HandlerTask::Update, Fault::None}, nullptr, ""},
    };
    for (const auto& c : cases) {
        KnownKinds kinds;
        kinds.catalogue.select(kBrio);
        RecordingWindow window(kinds.catalogue);
        if (c.chosen != nullptr) {
            PathBuffer path;
            window.answerDialog(std::string(c.chosen));
            ASSERT_TRUE(window.chooseFirmwareFile(path)) << c.name;
        }
        window.askUserToAct("Press reset button.");
        EXPECT_TRUE(contains(window.explanation(), "press the reset button on the instrument"))
            << c.name;
        window.endWith(c.outcome);
        const std::string text = window.explanation();
        EXPECT_TRUE(*c.saying == '\0' ? text.empty() : contains(text, c.saying))
            << c.name << ": " << text;
        // A status set during a run carries none.
        window.setStatus("Transfer in progress...");
        EXPECT_EQ(window.explanation(), "") << c.name;
    }
}

// An instrument this user may not open used to look like none attached.
TEST(StatusExplanation, ASearchNamesTheInstrumentsFoundButNotOpened) {
    testing::Tool tool;
    const DeviceKind& nimbus = tool.kinds.nimbus;
    auto refused =
        std::make_shared<sim::RecordingDevice>(nimbus.usbVendorId(), nimbus.usbProductId(), 65);
    refused->setPort("1-2");
    refused->setOpenable(false);
    tool.bus.attach(refused);
    auto other = std::make_shared<sim::RecordingDevice>(0x1234, 0x5678, 65);
    other->setOpenable(false);
    tool.bus.attach(other);

    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.status(), "No devices found");
    const std::string text = tool.window.explanation();
    EXPECT_TRUE(contains(text,
                         "Found, but not opened: Nimbus on port 1-2 (this user may not open "
                         "it)."))
        << text;
#ifndef _WIN32
    EXPECT_TRUE(contains(text, "udev rule 70-orvanta.rules")) << text;
    EXPECT_TRUE(contains(text, "seat")) << text;
#endif
    // What is not an instrument is not named, and nothing is left open.
    EXPECT_FALSE(contains(text, "1234")) << text;
    EXPECT_FALSE(refused->isOpen());

    refused->setOpenable(true);
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.status(), "Devices found, select one");
    EXPECT_EQ(tool.window.explanation(), "");
}

TEST(StatusExplanation, EachReasonForARefusedOpenHasItsFixOnce) {
    const std::string both = unopenedExplanation({{"Brio B1", UnopenedReason::NoPermission},
                                                  {"Loom on port 1-3", UnopenedReason::HeldOpen},
                                                  {"Loom L2", UnopenedReason::NoPermission}});
    EXPECT_TRUE(contains(both,
                         "Brio B1 (this user may not open it); Loom on port 1-3 (the system "
                         "refused to open it: another program may hold it); Loom L2"))
        << both;
    EXPECT_TRUE(contains(both, "Close the other program that holds it open")) << both;
    const std::size_t fix = both.find("Find Devices again");
    EXPECT_NE(fix, std::string::npos) << both;
    // Two reasons, two fixes: the one for a refused permission is given once.
    std::size_t fixes = 0;
    for (std::size_t at = both.find("Find Devices again"); at != std::string::npos;
         at = both.find("Find Devices again", at + 1)) {
        ++fixes;
    }
    EXPECT_EQ(fixes, 2u) << both;
    EXPECT_EQ(unopenedExplanation({}), "");
}

}  // namespace
}  // namespace orvanta
