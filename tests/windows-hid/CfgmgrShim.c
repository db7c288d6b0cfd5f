/* cfgmgr32.dll for the tests: the HID interface list is the pipe host's devices, and behind
   each a small device tree: its HID node's instance id, the USB interface node of a composite
   device, the USB device node with the location paths of its port. The USB device list holds
   the two host controllers' root hubs, with their location paths. The properties hidapi
   also asks for (hardware and compatible ids, so interface numbers and bus types) are not
   there, which it takes in its stride. */
#include <stdio.h>
#include <string.h>

#include "ShimClient.h"

#define EXPORT __declspec(dllexport)
#define CR_SUCCESS 0x00000000
#define CR_BUFFER_SMALL 0x0000001A
#define CR_NO_SUCH_VALUE 0x00000025
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define DEVPROP_TYPE_STRING 0x00000012
#define DEVPROP_TYPE_STRING_LIST 0x00002012
#define CM_GETIDLIST_FILTER_ENUMERATOR 0x00000001

typedef struct {
    GUID category;
    ULONG id;
} PropertyKey;

static const PropertyKey kInstanceId = {
    {0x78c34fc8, 0x104a, 0x4aca, {0x9e, 0xa4, 0x52, 0x4d, 0x52, 0x99, 0x6e, 0x57}}, 256};
static const PropertyKey kLocationPaths = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 37};
static const wchar_t kInstancePrefix[] = L"HID\\ORVANTA\\";
/* A USB device's place in ACPI terms, which Windows may give beside the PCI one: listed first
   here, so that the program looks past a path that names no port. */
static const wchar_t kAcpiLocation[] = L"ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS01)";

/* A device's nodes, numbered up from its entry's node. */
enum { kHidNode = 0, kInterfaceNode = 1, kUsbDeviceNode = 2 };

/* The root hubs, below every device's nodes; listed second controller first, so that their
   numbering is not the list's order. Beside them a USB device that is no hub. */
#define USB_DEVICE_COUNT 3
static const struct {
    const wchar_t* id;
    DWORD node;
    const wchar_t* acpiLocation;
    const wchar_t* location;
} kUsbDevices[USB_DEVICE_COUNT] = {
    {L"USB\\ROOT_HUB30\\4&2B1C&0&0", 2, L"ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC2)#ACPI(RHUB)",
     ORVANTA_HID_ROOT_HUB_2},
    {L"USB\\VID_8087&PID_0026\\5&3A0&0&14", 3, NULL, NULL},
    {L"USB\\ROOT_HUB30\\4&1F4E&0&0", 1, L"ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)",
     ORVANTA_HID_ROOT_HUB_1},
};

/* The interface names, each zero-terminated, and one more zero; how many characters that
   takes. Written into out only when it fits. */
static ULONG interfaceList(wchar_t* out, ULONG capacity) {
    struct OrvantaHidList list;
    ULONG needed = 1;
    uint32_t i;
    orvantaShimList(&list);
    for (i = 0; i < list.count; ++i) {
        needed += (ULONG)wcslen(list.entries[i].pipe) + 1;
    }
    if (out != NULL && needed <= capacity) {
        wchar_t* at = out;
        for (i = 0; i < list.count; ++i) {
            wcscpy(at, list.entries[i].pipe);
            at += wcslen(at) + 1;
        }
        *at = L'\0';
    }
    return needed;
}

/* The USB devices' instance ids, as interfaceList gives the interface names. */
static ULONG usbDeviceList(wchar_t* out, ULONG capacity) {
    ULONG needed = 1;
    int i;
    for (i = 0; i < USB_DEVICE_COUNT; ++i) {
        needed += (ULONG)wcslen(kUsbDevices[i].id) + 1;
    }
    if (out != NULL && needed <= capacity) {
        wchar_t* at = out;
        for (i = 0; i < USB_DEVICE_COUNT; ++i) {
            wcscpy(at, kUsbDevices[i].id);
            at += wcslen(at) + 1;
        }
        *at = L'\0';
    }
    return needed;
}

/* Only the list of one enumerator's devices is there, and only USB's has any. */
static BOOL listsUsbDevices(const wchar_t* filter, ULONG flags) {
    return (flags & CM_GETIDLIST_FILTER_ENUMERATOR) != 0 && filter != NULL &&
           _wcsicmp(filter, L"USB") == 0;
}

EXPORT DWORD __stdcall CM_Get_Device_ID_List_SizeW(ULONG* length, const wchar_t* filter,
                                                   ULONG flags) {
    *length = listsUsbDevices(filter, flags) ? usbDeviceList(NULL, 0) : 1;
    return CR_SUCCESS;
}

EXPORT DWORD __stdcall CM_Get_Device_ID_ListW(const wchar_t* filter, wchar_t* buffer, ULONG length,
                                              ULONG flags) {
    if (!listsUsbDevices(filter, flags)) {
        if (length < 1) {
            return CR_BUFFER_SMALL;
        }
        buffer[0] = L'\0';
        return CR_SUCCESS;
    }
    return usbDeviceList(buffer, length) <= length ? CR_SUCCESS : CR_BUFFER_SMALL;
}

EXPORT DWORD __stdcall CM_Get_Device_Interface_List_SizeW(ULONG* length, GUID* guid,
                                                          wchar_t* device, ULONG flags) {
    (void)guid, (void)device, (void)flags;
    *length = interfaceList(NULL, 0);
    return CR_SUCCESS;
}

EXPORT DWORD __stdcall CM_Get_Device_Interface_ListW(GUID* guid, wchar_t* device, wchar_t* buffer,
                                                     ULONG length, ULONG flags) {
    (void)guid, (void)device, (void)flags;
    return interfaceList(buffer, length) <= length ? CR_SUCCESS : CR_BUFFER_SMALL;
}

static BOOL isKey(const void* key, const PropertyKey* expected) {
    return memcmp(key, expected, sizeof *expected) == 0;
}

/* A value of chars characters, its zeros counted, given as the configuration manager gives
   one: only its size when the buffer is missing or short. */
static DWORD giveValue(const wchar_t* value, ULONG chars, ULONG valueType, ULONG* type,
                       BYTE* buffer, ULONG* size) {
    const ULONG bytes = chars * (ULONG)sizeof(wchar_t);
    *type = valueType;
    if (buffer == NULL || *size < bytes) {
        *size = bytes;
        return CR_BUFFER_SMALL;
    }
    memcpy(buffer, value, bytes);
    *size = bytes;
    return CR_SUCCESS;
}

/* A node's location paths: in ACPI terms, then in PCI terms. */
static DWORD giveLocations(const wchar_t* acpi, const wchar_t* pci, ULONG* type, BYTE* buffer,
                           ULONG* size) {
    wchar_t paths[256];
    ULONG chars;
    wcscpy(paths, acpi);
    chars = (ULONG)wcslen(acpi) + 1;
    wcscpy(paths + chars, pci);
    chars += (ULONG)wcslen(pci) + 1;
    paths[chars] = L'\0'; /* the list's end */
    return giveValue(paths, chars + 1, DEVPROP_TYPE_STRING_LIST, type, buffer, size);
}

/* The device whose nodes include node. */
static BOOL entryOfNode(DWORD node, struct OrvantaHidEntry* entry) {
    struct OrvantaHidList list;
    uint32_t i;
    orvantaShimList(&list);
    for (i = 0; i < list.count; ++i) {
        if (list.entries[i].node == node - node % ORVANTA_HID_NODES_PER_DEVICE) {
            *entry = list.entries[i];
            return TRUE;
        }
    }
    return FALSE;
}

EXPORT DWORD __stdcall CM_Get_Device_Interface_PropertyW(const wchar_t* name, const void* key,
                                                         ULONG* type, BYTE* buffer, ULONG* size,
                                                         ULONG flags) {
    struct OrvantaHidList list;
    uint32_t i;
    (void)flags;
    if (!isKey(key, &kInstanceId)) {
        return CR_NO_SUCH_VALUE;
    }
    orvantaShimList(&list);
    for (i = 0; i < list.count; ++i) {
        if (_wcsicmp(list.entries[i].pipe, name) == 0) {
            wchar_t id[64];
            _snwprintf(id, 64, L"%ls%lu", kInstancePrefix, (unsigned long)list.entries[i].node);
            id[63] = L'\0';
            return giveValue(id, (ULONG)wcslen(id) + 1, DEVPROP_TYPE_STRING, type, buffer, size);
        }
    }
    return CR_NO_SUCH_VALUE;
}

EXPORT DWORD __stdcall CM_Locate_DevNodeW(DWORD* node, wchar_t* id, ULONG flags) {
    const size_t prefixLength = wcslen(kInstancePrefix);
    struct OrvantaHidEntry entry;
    wchar_t* end = NULL;
    unsigned long number;
    int i;
    (void)flags;
    for (i = 0; id != NULL && i < USB_DEVICE_COUNT; ++i) {
        if (_wcsicmp(id, kUsbDevices[i].id) == 0) {
            *node = kUsbDevices[i].node;
            return CR_SUCCESS;
        }
    }
    if (id == NULL || _wcsnicmp(id, kInstancePrefix, prefixLength) != 0) {
        return CR_NO_SUCH_DEVNODE;
    }
    number = wcstoul(id + prefixLength, &end, 10);
    if (*end != L'\0' || !entryOfNode((DWORD)number, &entry) || entry.node != number) {
        return CR_NO_SUCH_DEVNODE;
    }
    *node = (DWORD)number;
    return CR_SUCCESS;
}

EXPORT DWORD __stdcall CM_Get_Parent(DWORD* parent, DWORD node, ULONG flags) {
    struct OrvantaHidEntry entry;
    (void)flags;
    if (!entryOfNode(node, &entry)) {
        return CR_NO_SUCH_DEVNODE;
    }
    switch (node - entry.node) {
        case kHidNode:
            *parent = entry.node + (entry.composite ? kInterfaceNode : kUsbDeviceNode);
            return CR_SUCCESS;
        case kInterfaceNode:
            *parent = entry.node + kUsbDeviceNode;
            return CR_SUCCESS;
        default:
            return CR_NO_SUCH_DEVNODE; /* the hub above is not modelled */
    }
}

EXPORT DWORD __stdcall CM_Get_DevNode_PropertyW(DWORD node, const void* key, ULONG* type,
                                                BYTE* buffer, ULONG* size, ULONG flags) {
    struct OrvantaHidEntry entry;
    wchar_t paths[256];
    ULONG chars;
    int i;
    (void)flags;
    if (!isKey(key, &kLocationPaths)) {
        return CR_NO_SUCH_VALUE;
    }
    for (i = 0; i < USB_DEVICE_COUNT; ++i) {
        if (kUsbDevices[i].node == node && kUsbDevices[i].location != NULL) {
            return giveLocations(kUsbDevices[i].acpiLocation, kUsbDevices[i].location, type, buffer,
                                 size);
        }
    }
    if (!entryOfNode(node, &entry) || entry.location[0] == L'\0') {
        return CR_NO_SUCH_VALUE;
    }
    if (node - entry.node == kUsbDeviceNode) {
        return giveLocations(kAcpiLocation, entry.location, type, buffer, size);
    }
    if (node - entry.node != kInterfaceNode) {
        return CR_NO_SUCH_VALUE;
    }
    /* Room left for the list's two ends. */
    _snwprintf(paths, 254, L"%ls#USBMI(%u)", entry.location, (unsigned)entry.interfaceNumber);
    paths[253] = L'\0';
    chars = (ULONG)wcslen(paths) + 1;
    paths[chars] = L'\0'; /* the list's end */
    return giveValue(paths, chars + 1, DEVPROP_TYPE_STRING_LIST, type, buffer, size);
}
