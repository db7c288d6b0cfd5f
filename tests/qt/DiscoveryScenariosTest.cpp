// "Find Devices" and the device buttons, on the virtual bus with the recording window.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/RecordingDevice.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

// Runs searches and device presses against simulated devices and compares what the window recorded
// with the dispatcher's selection state: 0 when nothing is found, 1 when there are kinds to choose
// from, 2 once one is selected. The Discovery fixture owns the tool and offers the steps; the
// table tests built on it run one body for each row. A press is a request followed by one
// servePass(), so nothing happens between the two. Order matters: a device press takes effect only
// after a search has found that kind and while none is selected yet.
constexpr int kHalfKayBootloader = -1;  // a device at the HalfKay ids instead of a kind's
constexpr std::size_t kReportLength = 65;

// The defaulted comparison covers all three members, so comparing two lists checks the kinds,
// their order and their cells at once.
struct Placed {
    uint32_t kind;
    int x;
    int y;
    bool operator==(const Placed&) const = default;
};

// GoogleTest allows no spaces in a test name, so they are taken out of the display name. The
// function has its own table of kinds because names are made when tests are registered, before a
// fixture exists.
std::string kindName(uint32_t kind) {
    static const KnownKinds kinds;
    std::string name = kinds.catalogue.kindAt(kind).displayName;
    std::erase(name, ' ');
    return name;
}

// Lets a failed comparison print readable cells, for example "kind 3 at (116, 2)".
std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "kind " << placed.kind << " at (" << placed.x << ", " << placed.y << ")";
}

// The members are public because the IgnoredPress functions receive the fixture by reference and
// call its steps from outside the class. GoogleTest builds a new fixture for each test, so no
// device or selection carries over.
class Discovery : public ::testing::Test {
  public:
    // Plugs in a device at a kind's ids (or the HalfKay bootloader's).
    std::shared_ptr<sim::RecordingDevice> attach(int kind) {
        uint16_t vendorId = DeviceCatalogue::halfKayVendorId;
        uint16_t productId = DeviceCatalogue::halfKayProductId;
        // The bootloader's value must not reach kindAt(): the cast would turn -1 into 4294967295.
        if (kind != kHalfKayBootloader) {
            const DeviceKind& entry = tool.catalogue().kindAt(static_cast<uint32_t>(kind));
            vendorId = entry.usbVendorId();
            productId = entry.usbProductId();
        }
        auto device = std::make_shared<sim::RecordingDevice>(vendorId, productId, kReportLength);
        // The bus and the caller share the device, so a test can keep the pointer to count its
        // openings or to detach it later.
        tool.bus.attach(device);
        return device;
    }
    void attachAllKinds() {
        // Follows the catalogue's size, so a new kind is attached here by itself, while the tables
        // below have to be extended by hand.
        for (uint32_t kind = 0; kind < tool.catalogue().size(); ++kind) {
            attach(static_cast<int>(kind));
        }
    }
    // Serves one press the way the window makes it: through the request flags.
    void press(int slot) {
        // request() only leaves a flag; the search itself runs inside servePass() on this thread,
        // so its results can be checked as soon as this step returns.
        tool.dispatcher.request(slot);
        ASSERT_TRUE(tool.dispatcher.servePass());
    }
    void pressDevice(uint32_t kind) {
        tool.dispatcher.requestDevice(kind);
        ASSERT_TRUE(tool.dispatcher.servePass());
    }
    std::vector<Placed> shownDeviceButtons() const {
        std::vector<Placed> shown;
        // Keeps the order in which the window reports the buttons; the expected lists rely on it
        // being by kind, not by order of attachment.
        for (uint32_t kind : tool.window.visibleDeviceButtons()) {
            const testing::DeviceButtonState state = tool.window.deviceButton(kind);
            shown.push_back({kind, state.x, state.y});
        }
        return shown;
    }

    testing::Tool tool;
};

// --- A search, by what is attached ---

struct SearchCase {
    const char* name;
    // In the order of attachment, which may differ from the order of the buttons. A kind may occur
    // twice, and kHalfKayBootloader is allowed as well.
    std::vector<int> attached;
    // The closing status only; the test itself puts the searching message before it.
    const char* status;
    int32_t state;
    std::vector<Placed> buttons;
};

// GoogleTest prints the parameter through this function; without it a failure would show the bytes
// of the struct.
void PrintTo(const SearchCase& test, std::ostream* out) {
    *out << test.name;
}

class Search : public Discovery, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, ShowsOneButtonPerAttachedKindInTheCells) {
    for (int kind : GetParam().attached) {
        attach(kind);
    }
    press(SlotFindDevices);
    // The whole history is compared, so a message that is repeated or comes in between fails the
    // test too.
    EXPECT_EQ(tool.window.statuses(),
              (std::vector<std::string>{"Searching for devices...", GetParam().status}));
    EXPECT_EQ(tool.dispatcher.selectionState(), GetParam().state);
    EXPECT_EQ(shownDeviceButtons(), GetParam().buttons);
    // After a search the operations stay hidden, even with a single kind found, until its button
    // is pressed.
    EXPECT_EQ(tool.window.visibleButtons(), std::vector<int>{SlotFindDevices});
}

// Cells run in rows of three, with x at 10, 116 and 222 and y at 2, 86 and 170, and device buttons
// start at the second cell. The button with index i is thus in cell i + 1: in ThreeKinds kPike has
// index 2, so cell 3, the first of the second row, at (10, 86). A lone bootloader brings up both
// kBrio and kNimbus, as its ids do not tell which of them it is, whereas two devices of one kind
// share a button.
INSTANTIATE_TEST_SUITE_P(
    Attached, Search,
    ::testing::Values(
        SearchCase{"Nothing", {}, "No devices found", 0, {}},
        SearchCase{"OnlyAHalfKayBootloader",
                   {kHalfKayBootloader},
                   "Devices found, select one",
                   1,
                   {{kBrio, 116, 2}, {kNimbus, 222, 2}}},
        SearchCase{"NimbusAndLoom",
                   {kLoom, kNimbus},
                   "Devices found, select one",
                   1,
                   {{kNimbus, 116, 2}, {kLoom, 222, 2}}},
        SearchCase{"ThreeKinds",
                   {kPike, kKite, kQuill},
                   "Devices found, select one",
                   1,
                   {{kKite, 116, 2}, {kQuill, 222, 2}, {kPike, 10, 86}}},
        SearchCase{
            "TwoOfOneKind", {kDyad2, kDyad2}, "Devices found, select one", 1, {{kDyad2, 116, 2}}},
        SearchCase{"AllEight",
                   {kBrio, kDyad1, kKite, kNimbus, kDyad2, kQuill, kLoom, kPike},
                   "Devices found, select one",
                   1,
                   {{kBrio, 116, 2},
                    {kDyad1, 222, 2},
                    {kKite, 10, 86},
                    {kNimbus, 116, 86},
                    {kDyad2, 222, 86},
                    {kQuill, 10, 170},
                    {kLoom, 116, 170},
                    {kPike, 222, 170}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The bootloader is opened twice, once for kBrio and once for kNimbus, and the others once each.
// Both those kinds are attached at their own ids too, so finding them there must not cut the
// bootloader probes short.
TEST_F(Discovery, SearchProbesEveryKindAndTheHalfKayIdsForEachHalfKayKind) {
    attachAllKinds();
    const auto bootloader = attach(kHalfKayBootloader);
    press(SlotFindDevices);
    for (const auto& device : tool.bus.devices()) {
        EXPECT_EQ(device->openCount(), device == bootloader ? 2 : 1);
        // A probe has to close what it opened; a handle left over from the search would show here.
        EXPECT_FALSE(device->isOpen());
    }
}

// --- Selecting each kind ---

struct SelectCase {
    uint32_t kind;
    // Keyed by slot, so the comparison does not depend on the order in which the window reports
    // its buttons.
    std::map<int, std::string> buttons;  // visible operation buttons and their texts
};

void PrintTo(const SelectCase& test, std::ostream* out) {
    *out << kindName(test.kind);
}

class Selection : public Discovery, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, ShowsTheKindAloneAndItsOperations) {
    // With all kinds attached, the test also proves that the buttons of the kinds not chosen go
    // away.
    attachAllKinds();
    press(SlotFindDevices);
    pressDevice(GetParam().kind);

    EXPECT_EQ(tool.window.status(), "Device selected");
    EXPECT_EQ(tool.dispatcher.selectionState(), 2);
    EXPECT_EQ(tool.catalogue().selectedIndex(), GetParam().kind);
    // The chosen button moves to the first device cell wherever it was before: kPike goes from
    // (222, 170) to (116, 2).
    EXPECT_EQ(shownDeviceButtons(), (std::vector<Placed>{{GetParam().kind, 116, 2}}));
    std::map<int, std::string> shown;
    for (int slot : tool.window.visibleButtons()) {
        shown[slot] = tool.window.buttonText(slot);
    }
    EXPECT_EQ(shown, GetParam().buttons);
}

const std::map<int, std::string> kFindOnly = {{0, "Find Devices"}};
const std::map<int, std::string> kUpdateOnly = {{0, "Find Devices"}, {1, "Update"}};

// A slot keeps its place but not its text: slot 2 reads "Save Presets" for kBrio and "Save Bank A"
// for kNimbus, so texts are compared as well as slots. Slots may also be skipped, as kBrio has 2
// and 4 but not 3.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Selection,
    ::testing::Values(
        SelectCase{kBrio,
                   {{0, "Find Devices"}, {1, "Update"}, {2, "Save Presets"}, {4, "Load Presets"}}},
        SelectCase{kDyad1, kFindOnly}, SelectCase{kKite, kFindOnly},
        SelectCase{kNimbus,
                   {{0, "Find Devices"},
                    {1, "Update"},
                    {2, "Save Bank A"},
                    {3, "Save Bank B"},
                    {4, "Load Bank A"},
                    {5, "Load Bank B"},
                    {6, "Load Wavetables"}}},
        SelectCase{kDyad2, kUpdateOnly}, SelectCase{kQuill, kUpdateOnly},
        SelectCase{kLoom, kUpdateOnly}, SelectCase{kPike, kUpdateOnly}),
    [](const auto& test) { return kindName(test.param.kind); });

// --- Sequences ---

TEST_F(Discovery, NewSearchHidesTheSelectedKindsButtonsBeforeProbing) {
    attach(kNimbus);
    tool.findAndSelect(kNimbus);
    // Find, Update and the five bank and wavetable operations, so there is something on show for
    // the new search to hide.
    ASSERT_EQ(tool.window.visibleButtons().size(), 7u);
    std::vector<int> buttonsWhileSearching;
    // Starts with a value that is no result, so the check for an empty list passes only if the
    // callback has really stored one.
    std::vector<uint32_t> devicesWhileSearching{99};
    tool.window.onStatus([&](const std::string& status) {
        // The callback runs for the closing status too; the text picks the moment at which the
        // search has been announced but has not yet found anything.
        if (status == "Searching for devices...") {
            buttonsWhileSearching = tool.window.visibleButtons();
            devicesWhileSearching = tool.window.visibleDeviceButtons();
        }
    });
    press(SlotFindDevices);
    EXPECT_EQ(buttonsWhileSearching, std::vector<int>{SlotFindDevices});
    EXPECT_TRUE(devicesWhileSearching.empty());
    EXPECT_EQ(tool.window.status(), "Devices found, select one");
    EXPECT_EQ(tool.window.visibleButtons(), std::vector<int>{SlotFindDevices});
    EXPECT_EQ(shownDeviceButtons(), (std::vector<Placed>{{kNimbus, 116, 2}}));
}

// An empty search sets the state back to 0 but leaves selectedIndex() at the former kind. The
// index alone therefore does not tell whether a device is selected; the state does.
TEST_F(Discovery, SearchFindingNothingKeepsTheSelectedIndex) {
    const auto nimbus = attach(kNimbus);
    tool.findAndSelect(kNimbus);
    tool.bus.detach(*nimbus);
    press(SlotFindDevices);
    EXPECT_EQ(tool.window.status(), "No devices found");
    EXPECT_EQ(tool.dispatcher.selectionState(), 0);
    EXPECT_EQ(tool.catalogue().selectedIndex(), kNimbus);
    EXPECT_EQ(tool.window.visibleButtons(), std::vector<int>{SlotFindDevices});
    EXPECT_TRUE(shownDeviceButtons().empty());
    // And no press selects anything until a search finds something again.
    tool.dispatcher.requestDevice(kNimbus);
    // The request is still taken and served, hence true; the unchanged status is what shows that
    // it led nowhere.
    EXPECT_TRUE(tool.dispatcher.servePass());
    EXPECT_EQ(tool.window.status(), "No devices found");
}

// --- Presses that select nothing ---

struct IgnoredPress {
    const char* name;
    // Brings the fixture to the state under test. The second argument is the fixture's own tool,
    // passed along for short.
    std::function<void(Discovery&, testing::Tool&)> before;
    // May be a kind whose button is hidden: the request goes straight to the dispatcher, which has
    // to turn it down without the window's help.
    uint32_t pressed;
};

void PrintTo(const IgnoredPress& test, std::ostream* out) {
    *out << test.name;
}

class IgnoredDevicePress : public Discovery, public ::testing::WithParamInterface<IgnoredPress> {};

TEST_P(IgnoredDevicePress, ChangesNothing) {
    GetParam().before(*this, tool);
    // Everything is recorded before the press instead of being written into the table, so one body
    // serves all states. The full status history also catches a message shown again with the same
    // text.
    const std::vector<std::string> statuses = tool.window.statuses();
    const int32_t state = tool.dispatcher.selectionState();
    const uint32_t selected = tool.catalogue().selectedIndex();
    const std::vector<Placed> buttons = shownDeviceButtons();
    const std::vector<int> operations = tool.window.visibleButtons();

    pressDevice(GetParam().pressed);

    EXPECT_EQ(tool.window.statuses(), statuses);
    EXPECT_EQ(tool.dispatcher.selectionState(), state);
    EXPECT_EQ(tool.catalogue().selectedIndex(), selected);
    EXPECT_EQ(shownDeviceButtons(), buttons);
    EXPECT_EQ(tool.window.visibleButtons(), operations);
}

// The rows cover the three selection states: 0 for the first two, 1 for a kind the search did not
// find, and 2 for the last two.
INSTANTIATE_TEST_SUITE_P(States, IgnoredDevicePress,
                         ::testing::Values(IgnoredPress{"BeforeAnySearch",
                                                        [](Discovery&, testing::Tool&) {}, kBrio},
                                           IgnoredPress{"AfterASearchFoundNothing",
                                                        [](Discovery& test, testing::Tool&) {
                                                            test.press(SlotFindDevices);
                                                        },
                                                        kBrio},
                                           IgnoredPress{"KindNotAttached",
                                                        [](Discovery& test, testing::Tool&) {
                                                            // kLoom is a valid kind here, but only kQuill was
                                                            // found, so only kQuill may be selected.
                                                            test.attach(kQuill);
                                                            test.press(SlotFindDevices);
                                                        },
                                                        kLoom},
                                           IgnoredPress{"AnotherKindAfterSelecting",
                                                        [](Discovery& test, testing::Tool& tool) {
                                                            // kNimbus is attached and was found by the search,
                                                            // so it is the existing selection that makes the
                                                            // press void.
                                                            test.attachAllKinds();
                                                            tool.findAndSelect(kBrio);
                                                        },
                                                        kNimbus},
                                           IgnoredPress{"SelectedKindAgain",
                                                        [](Discovery& test, testing::Tool& tool) {
                                                            test.attachAllKinds();
                                                            // Pressing the selected kind again must not report
                                                            // "Device selected" a second time.
                                                            tool.findAndSelect(kLoom);
                                                        },
                                                        kLoom}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orvanta
