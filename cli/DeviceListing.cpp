#include "cli/DeviceListing.h"

#include <iterator>

#include "app/ToolServices.h"
#include "cli/EscapedText.h"
#include "devices/DeviceKind.h"
#include "firmware/KbootVersionQuery.h"

namespace orvanta::cli {
namespace {

// Indexed by AttachedState.
constexpr const char* kStateTexts[] = {"running", "HalfKay bootloader", "KBOOT bootloader"};
static_assert(std::size(kStateTexts) ==
              static_cast<std::size_t>(AttachedState::KbootBootloader) + 1);

}  // namespace

ListedDevice listedDevice(const AttachedDevice& attached) {
    ListedDevice listed;
    listed.name = attached.kind != nullptr ? attached.kind->displayName : kHalfKayBootloaderName;
    listed.key = attached.kind != nullptr ? attached.kind->key : "";
    listed.state = kStateTexts[static_cast<std::size_t>(attached.state)];
    listed.serial = attached.device.serialNumber;
    listed.path = attached.device.path;
    listed.vendorId = attached.device.vendorId;
    listed.productId = attached.device.productId;
    if (!attached.device.port.empty()) {
        listed.port = attached.device.port;
    }
    if (attached.bootloaderVersion) {
        listed.bootloaderVersion = kbootVersionText(*attached.bootloaderVersion);
    }
    return listed;
}

std::vector<ListedDevice> listAttachedDevices(
    const DeviceCatalogue& catalogue, ToolServices& services, const ListingBus& bus,
    const std::string& serial, const std::string& path,
    const std::function<void(const ListedDevice&)>& onKnown, std::optional<uint32_t> onlyKind,
    const std::string& port) {
    std::function<void(const AttachedDevice&)> forward;
    if (onKnown) {
        forward = [&](const AttachedDevice& device) { onKnown(listedDevice(device)); };
    }
    std::vector<ListedDevice> devices;
    for (const AttachedDevice& device :
         listAttached(catalogue, services.link, bus, serial, path, forward, onlyKind, port)) {
        devices.push_back(listedDevice(device));
    }
    return devices;
}

std::string deviceLine(const ListedDevice& device) {
    const std::string serial = device.serial && !device.serial->empty() ? "serial " + *device.serial
                                                                        : std::string("no serial");
    const std::string where = serial + ", path " + device.path.value_or("") +
                              (device.port ? ", port " + *device.port : "");
    if (device.key.empty()) {
        return escapedForText(device.name + ": " + where);
    }
    const std::string version =
        device.bootloaderVersion ? "version " + *device.bootloaderVersion + ", " : "";
    return escapedForText(device.name + " (" + device.key + "): " + device.state + ", " + version +
                          where);
}

}  // namespace orvanta::cli
