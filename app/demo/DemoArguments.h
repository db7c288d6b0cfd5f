#pragma once
// The demo's one option, --simulate LIST (or --simulate=LIST), taken out of the program's
// arguments before Qt reads its own (-platform and the like) from the rest.
#include <string>
#include <vector>

namespace orvanta::demo {

// What the demo simulates unless told otherwise.
inline constexpr const char* kDefaultSimulation = "brio,nimbus";

struct DemoArguments {
    // The simulation list, as orvanta-cli's --simulate takes it.
    std::string simulation = kDefaultSimulation;
    // The program name and every argument that is not the demo's, then a null pointer.
    std::vector<char*> forQt;
    // One line when --simulate lacks its value or comes twice; empty otherwise.
    std::string error;
};

DemoArguments takeDemoArguments(int argc, char** argv);

}  // namespace orvanta::demo
