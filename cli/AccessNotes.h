#pragma once
// What the command line adds on standard error when it finds no instrument, or not the one
// asked for, on real USB.
#include <string>
#include <vector>

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

// On Linux: one line per hidraw node of a known kind that this user cannot open (the usual
// cause is a missing udev rule). On Windows, where HID devices need no permission or driver:
// none.
std::vector<std::string> deviceAccessNotes(const DeviceCatalogue& catalogue);

}  // namespace orvanta::cli
