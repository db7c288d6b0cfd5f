/* What the test-side hid.dll and cfgmgr32.dll ask the simulation's pipe host, and how it
   answers. Each simulated device is a named pipe, \\.\pipe\orvanta-hid-TAG-N, opened by
   hidapi's own CreateFileW; its output reports come in as pipe messages, its input reports
   go out as messages of the device's input report length, report id first. The control pipe
   \\.\pipe\orvanta-hid-TAG answers any message with the attached devices' entries. TAG is
   the environment variable ORVANTA_HID_PIPES. Each device has device nodes numbered from its
   entry's node: the HID node, then (for a composite device) the USB interface's, then the USB
   device's, whose location path the entry holds; the root hubs above are fixed. Plain C: the DLLs
   are C. */
#ifndef ORVANTA_TESTS_WINDOWS_HID_SHIM_PIPES_H
#define ORVANTA_TESTS_WINDOWS_HID_SHIM_PIPES_H

#include <stdint.h>
#include <wchar.h>

#define ORVANTA_HID_PIPES_VARIABLE L"ORVANTA_HID_PIPES"
#define ORVANTA_HID_PIPE_PREFIX L"\\\\.\\pipe\\orvanta-hid-"
#define ORVANTA_HID_MAX_DEVICES 16
/* Node numbers each device takes: its entry's node, a multiple of this, is its HID node. */
#define ORVANTA_HID_NODES_PER_DEVICE 4
/* Two USB host controllers: a served port "1-n" hangs on the first one's root hub, "2-n" on
   the second one's. Their location paths in PCI terms. */
#define ORVANTA_HID_ROOT_HUB_1 L"PCIROOT(0)#PCI(1400)#USBROOT(0)"
#define ORVANTA_HID_ROOT_HUB_2 L"PCIROOT(0)#PCI(1A00)#USBROOT(0)"

struct OrvantaHidEntry {
    wchar_t pipe[96]; /* the full name, as CreateFileW takes it */
    wchar_t serial[64];
    wchar_t manufacturer[64];
    wchar_t product[64];
    uint16_t vendorId;
    uint16_t productId;
    uint16_t inputLength;  /* report id byte counted; 0: the device sends nothing */
    uint16_t outputLength; /* report id byte counted */
    wchar_t location[96];  /* the USB device node's, in PCI terms; empty: not on USB */
    uint32_t node;
    uint16_t composite; /* nonzero: a USB interface node sits between HID and USB device */
    uint16_t interfaceNumber;
};

struct OrvantaHidList {
    uint32_t count;
    struct OrvantaHidEntry entries[ORVANTA_HID_MAX_DEVICES];
};

#endif
