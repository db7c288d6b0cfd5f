#include "devices/KindNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"

namespace orvanta {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

struct NameCase {
    const char* name;
    std::vector<uint32_t> kinds;
};

class KindNameMatch : public ::testing::TestWithParam<NameCase> {};

TEST_P(KindNameMatch, FindsTheKindsTheNameFits) {
    KnownKinds kinds;
    EXPECT_THAT(matchKindName(kinds.catalogue, GetParam().name).indexes,
                ElementsAreArray(GetParam().kinds))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, KindNameMatch,
    ::testing::Values(NameCase{"Nimbus", {kNimbus}}, NameCase{"nIMBUS", {kNimbus}},
                      NameCase{"Dyad 2", {kDyad2}}, NameCase{"dyad2", {kDyad2}},
                      NameCase{"DYAD-1", {kDyad1}}, NameCase{"dyad_2", {kDyad2}},
                      NameCase{"loom", {kLoom}}, NameCase{"dyad", {kDyad1, kDyad2}},
                      NameCase{"Dyad", {kDyad1, kDyad2}}, NameCase{"dyad 3", {}}, NameCase{"", {}},
                      NameCase{"brio ", {kBrio}}, NameCase{"bri", {}}, NameCase{"Brio2", {}}));

TEST(KindNameProblem, SaysWhatAnAmbiguousOrUnknownNameCouldMean) {
    KnownKinds kinds;
    const DeviceCatalogue& catalogue = kinds.catalogue;
    EXPECT_EQ(kindNameProblem(catalogue, "dyad", matchKindName(catalogue, "dyad")),
              "\"dyad\" names 2 kinds, \"Dyad 1\" and \"Dyad 2\"; give the display name");
    EXPECT_THAT(kindNameProblem(catalogue, "harp", matchKindName(catalogue, "harp")),
                HasSubstr("unknown instrument kind \"harp\"; the kinds are \"Brio\", "));
}

TEST(KindSlug, IsUniquePerKindAndFitsAFileName) {
    KnownKinds kinds;
    std::set<std::string> slugs;
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        slugs.insert(kindSlug(kinds.catalogue.kindAt(i)));
    }
    EXPECT_EQ(slugs.size(), kinds.catalogue.size());
    EXPECT_EQ(kindSlug(kinds.dyad2), "dyad-2");
}

}  // namespace
}  // namespace orvanta
