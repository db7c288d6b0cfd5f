#include <windows.h>

#include <cfgmgr32.h>

#include <string>
#include <vector>

#include "devices/UsbPort.h"

namespace orvanta {
namespace {

// The configuration manager's calls, found in cfgmgr32.dll at run time as hidapi finds them:
// the programs' imports stay Windows' core DLLs, and a cfgmgr32.dll beside the program (the
// tests') is the one asked.
using LocateDevNode = CONFIGRET(WINAPI*)(PDEVINST, DEVINSTID_W, ULONG);
using GetParent = CONFIGRET(WINAPI*)(PDEVINST, DEVINST, ULONG);
using GetDevNodeProperty = CONFIGRET(WINAPI*)(DEVINST, const DEVPROPKEY*, DEVPROPTYPE*, PBYTE,
                                              PULONG, ULONG);
using GetInterfaceProperty = CONFIGRET(WINAPI*)(LPCWSTR, const DEVPROPKEY*, DEVPROPTYPE*, PBYTE,
                                                PULONG, ULONG);
using GetIdListSize = CONFIGRET(WINAPI*)(PULONG, PCWSTR, ULONG);
using GetIdList = CONFIGRET(WINAPI*)(PCWSTR, PWCHAR, ULONG, ULONG);

// From devpkey.h, without the GUID definitions that header makes.
constexpr DEVPROPKEY kInstanceId = {
    {0x78c34fc8, 0x104a, 0x4aca, {0x9e, 0xa4, 0x52, 0x4d, 0x52, 0x99, 0x6e, 0x57}}, 256};
constexpr DEVPROPKEY kLocationPaths = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 37};
// The HID device node, the interface of a composite device, the USB device: a HID device on
// USB has its port within these; one above them would be another device's (a Bluetooth radio's
// for a Bluetooth HID device).
constexpr int kMostNodesAsked = 3;
// The root hubs present, whose places number the host controllers: USB devices' instance ids
// (those of absent ones, which Windows remembers, left out) begin with their enumerator.
constexpr wchar_t kUsbEnumerator[] = L"USB";
constexpr wchar_t kRootHubIdStart[] = L"USB\\ROOT_HUB";
constexpr ULONG kPresentUsbDevices = CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT;
// A device plugged between asking the list's size and the list makes it longer: asked again.
constexpr int kMostListTries = 3;

struct ConfigManager {
    GetInterfaceProperty interfaceProperty = nullptr;
    LocateDevNode locate = nullptr;
    GetParent parent = nullptr;
    GetDevNodeProperty nodeProperty = nullptr;
    GetIdListSize idListSize = nullptr;
    GetIdList idList = nullptr;
};

template <typename Function>
Function resolve(HMODULE module, const char* name) {
    // Through void (*)(), which any function pointer may be cast to without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

ConfigManager loadConfigManager() {
    ConfigManager calls;
    // Kept loaded for the process's life, as hidapi keeps it.
    const HMODULE module = LoadLibraryW(L"cfgmgr32.dll");
    if (module == nullptr) {
        return calls;
    }
    calls.interfaceProperty =
        resolve<GetInterfaceProperty>(module, "CM_Get_Device_Interface_PropertyW");
    calls.locate = resolve<LocateDevNode>(module, "CM_Locate_DevNodeW");
    calls.parent = resolve<GetParent>(module, "CM_Get_Parent");
    calls.nodeProperty = resolve<GetDevNodeProperty>(module, "CM_Get_DevNode_PropertyW");
    calls.idListSize = resolve<GetIdListSize>(module, "CM_Get_Device_ID_List_SizeW");
    calls.idList = resolve<GetIdList>(module, "CM_Get_Device_ID_ListW");
    return calls;
}

const ConfigManager& configManager() {
    static const ConfigManager calls = loadConfigManager();
    return calls;
}

// A string or string list property, each string ended by its zero and the list by one more;
// empty when it is not there or not of that type. ask(type, buffer, size) asks for it.
template <typename Ask>
std::vector<wchar_t> stringProperty(DEVPROPTYPE expected, Ask ask) {
    DEVPROPTYPE type = 0;
    ULONG size = 0;
    if (ask(&type, nullptr, &size) != CR_BUFFER_SMALL || type != expected || size == 0) {
        return {};
    }
    // Two zeros more than asked for, so that a value cut short still ends.
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 2, L'\0');
    if (ask(&type, reinterpret_cast<PBYTE>(value.data()), &size) != CR_SUCCESS ||
        type != expected) {
        return {};
    }
    return value;
}

std::wstring widened(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                            static_cast<int>(utf8.size()), wide.data(), length);
    }
    return wide;
}

// Location paths are ASCII; anything else cannot name a port.
std::string narrowed(const wchar_t* text) {
    std::string out;
    for (; *text != L'\0'; ++text) {
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

// Each string of a string list, as UTF-16.
template <typename Each>
void forEachString(const std::vector<wchar_t>& list, Each each) {
    for (const wchar_t* text = list.data(); !list.empty() && *text != L'\0';
         text += wcslen(text) + 1) {
        each(text);
    }
}

struct NodePlace {
    bool located = false;      // the node has location paths
    std::string locationPath;  // the one of them that names a port, if any
};

// Where the node's location paths put it (Windows gives several, in ACPI and in PCI terms).
// named tells which path to take.
template <typename Named>
NodePlace placeOfNode(const ConfigManager& calls, DEVINST node, Named named) {
    const std::vector<wchar_t> paths =
        stringProperty(DEVPROP_TYPE_STRING_LIST, [&](DEVPROPTYPE* type, PBYTE buffer, PULONG size) {
            return calls.nodeProperty(node, &kLocationPaths, type, buffer, size, 0);
        });
    NodePlace place;
    forEachString(paths, [&](const wchar_t* path) {
        place.located = true;
        if (place.locationPath.empty() && named(narrowed(path))) {
            place.locationPath = narrowed(path);
        }
    });
    return place;
}

// The instance ids of the USB devices present; empty when they cannot be listed.
std::vector<wchar_t> usbDeviceIds(const ConfigManager& calls) {
    for (int tries = 0; tries < kMostListTries; ++tries) {
        ULONG length = 0;
        if (calls.idListSize(&length, kUsbEnumerator, kPresentUsbDevices) != CR_SUCCESS ||
            length == 0) {
            return {};
        }
        std::vector<wchar_t> ids(length + 2, L'\0');
        const CONFIGRET listed =
            calls.idList(kUsbEnumerator, ids.data(), length, kPresentUsbDevices);
        if (listed == CR_SUCCESS) {
            return ids;
        }
        if (listed != CR_BUFFER_SMALL) {
            return {};
        }
    }
    return {};
}

// The location path in PCI terms of each root hub present, empty where it cannot be read.
std::vector<std::string> rootHubPaths(const ConfigManager& calls) {
    std::vector<std::string> paths;
    forEachString(usbDeviceIds(calls), [&](const wchar_t* id) {
        if (_wcsnicmp(id, kRootHubIdStart, wcslen(kRootHubIdStart)) != 0) {
            return;
        }
        DEVINST hub = 0;
        std::wstring located(id);
        paths.push_back(calls.locate(&hub, located.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS
                            ? std::string()
                            : placeOfNode(calls, hub, [](const std::string& path) {
                                  return path.find("#USBROOT(") != std::string::npos;
                              }).locationPath);
    });
    return paths;
}

}  // namespace

// hidapi's path is the HID device interface's name; its device node's location paths, or
// those of the USB nodes above it, tell the port, and the root hubs' its bus number.
std::string usbPortOfHidPath(const std::string& path) {
    const ConfigManager& calls = configManager();
    if (calls.interfaceProperty == nullptr || calls.locate == nullptr || calls.parent == nullptr ||
        calls.nodeProperty == nullptr || calls.idListSize == nullptr || calls.idList == nullptr) {
        return {};
    }
    const std::wstring interfaceName = widened(path);
    std::vector<wchar_t> instanceId =
        stringProperty(DEVPROP_TYPE_STRING, [&](DEVPROPTYPE* type, PBYTE buffer, PULONG size) {
            return calls.interfaceProperty(interfaceName.c_str(), &kInstanceId, type, buffer, size,
                                           0);
        });
    DEVINST node = 0;
    if (interfaceName.empty() || instanceId.empty() ||
        calls.locate(&node, instanceId.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) {
        return {};
    }
    // Up from the HID node (whose own location, if it has one, may name its collection after
    // the port) until a node names a port; a node above it that is located elsewhere than on
    // a USB port is no USB device, nor is a HID device below it.
    const auto namesPort = [](const std::string& location) {
        return !usbPortInLocationPath(location).empty();
    };
    for (int asked = 0; asked < kMostNodesAsked; ++asked) {
        const NodePlace place = placeOfNode(calls, node, namesPort);
        if (!place.locationPath.empty()) {
            return usbPortAmongRootHubs(rootHubPaths(calls), place.locationPath);
        }
        if ((place.located && asked > 0) || calls.parent(&node, node, 0) != CR_SUCCESS) {
            return {};
        }
    }
    return {};
}

}  // namespace orvanta
