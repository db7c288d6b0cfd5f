#include "cli/DeviceSelection.h"

#include "cli/EscapedText.h"
#include "devices/DeviceKind.h"
#include "devices/DevicePick.h"

namespace orvanta::cli {

std::string deviceIdentity(const HidDeviceInfo& device) {
    return escapedForText(
        (device.serialNumber.empty() ? "no serial" : "serial " + device.serialNumber) + ", path " +
        device.path + (device.port.empty() ? "" : ", port " + device.port));
}

DeviceSelection selectDevice(DeviceLink& link, const DeviceKind& kind, const std::string& serial,
                             const std::string& path, const std::string& port) {
    DevicePick pick = pickDevice(link, kind, serial, path, port);
    DeviceSelection selection;
    selection.device = std::move(pick.device);
    selection.choice = std::move(pick.choice);
    const std::string name = kind.displayName;
    switch (pick.refusal) {
        case PickRefusal::None:
            return selection;
        case PickRefusal::SeveralAnswer:
            selection.refusal = 2;
            selection.problem.push_back(std::to_string(pick.seen.size()) +
                                        " devices answer at the " + name +
                                        "'s USB ids; choose one with --serial or --path:");
            break;
        case PickRefusal::NoneNamed: {
            selection.refusal = 1;
            std::string wanted = serial.empty() ? "" : "serial " + serial;
            wanted += path.empty() ? "" : (wanted.empty() ? "" : ", ") + ("path " + path);
            wanted += port.empty() ? "" : (wanted.empty() ? "" : ", ") + ("port " + port);
            selection.problem.push_back("no " + name + " with " + wanted + " found" +
                                        (pick.seen.empty() ? "" : "; found:"));
            break;
        }
    }
    for (const HidDeviceInfo& device : pick.seen) {
        selection.problem.push_back("  " + deviceIdentity(device));
    }
    return selection;
}

}  // namespace orvanta::cli
