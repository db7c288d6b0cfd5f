#pragma once
// What the command line adds on standard error when it finds no instrument, or not the one
// asked for.
#include <string>
#include <vector>

namespace orvanta {
class DeviceCatalogue;
class HidBackend;
}  // namespace orvanta

namespace orvanta::cli {

// On Linux: one line per attached device of a known kind that this user may not open (the
// usual cause is a missing udev rule). On Windows, where HID devices need no permission or
// driver: none.
std::vector<std::string> deviceAccessNotes(const DeviceCatalogue& catalogue, HidBackend& backend);

}  // namespace orvanta::cli
