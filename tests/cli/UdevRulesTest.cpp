// The packaged udev rule must cover every kind the tool knows and grant access safely.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "devices/KnownKinds.h"

namespace orvanta {
namespace {

// The path is a macro set by the build. A file that cannot be opened gives an empty string, which
// the test must catch before it searches the text.
std::string rulesText() {
    std::ifstream in(ORVANTA_UDEV_RULES);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ids are written as four lower-case hex digits with leading zeros, so 0x0DAF becomes "0daf". The
// finished text has 65 characters and fits the buffer.
std::string ruleFor(uint16_t vendorId, uint16_t productId) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", "
                  "TAG+=\"uaccess\"",
                  vendorId, productId);
    return text;
}

TEST(UdevRules, GrantTheSeatUserEveryKindAndTheHalfKayBootloader) {
    const std::string rules = rulesText();
    ASSERT_FALSE(rules.empty());
    KnownKinds kinds;
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        const DeviceKind& kind = kinds.catalogue.kindAt(i);
        EXPECT_THAT(rules, ::testing::HasSubstr(ruleFor(kind.usbVendorId(), kind.usbProductId())))
            << kind.displayName;
    }
    EXPECT_THAT(rules, ::testing::HasSubstr(ruleFor(DeviceCatalogue::halfKayVendorId,
                                                    DeviceCatalogue::halfKayProductId)));
    // Devices outside the hidraw subsystem jump to the end label, past the rules that grant
    // access.
    EXPECT_THAT(rules, ::testing::HasSubstr("SUBSYSTEM!=\"hidraw\", GOTO=\"orvanta_end\""));
    // Matches MODE=, MODE:= and MODE+=, also with spaces before the operator.
    EXPECT_FALSE(std::regex_search(rules, std::regex("MODE\\s*[:+]?=")))
        << "access goes to the seat's user, never by a file mode";
}

}  // namespace
}  // namespace orvanta
