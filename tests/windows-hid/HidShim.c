/* hid.dll for the tests: the HidD_ and HidP_ calls of hidapi's Windows backend, answered from
   the pipe host's entry of the device behind the handle. */
#include <string.h>

#include "ShimClient.h"

#define EXPORT __declspec(dllexport)
#define HIDP_STATUS_SUCCESS ((LONG)0x00110000)
#define HIDP_STATUS_INVALID_PREPARSED_DATA ((LONG)0xC0110001)

typedef struct {
    ULONG Size;
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
} Attributes;

typedef struct {
    USHORT Usage;
    USHORT UsagePage;
    USHORT InputReportByteLength;
    USHORT OutputReportByteLength;
    USHORT FeatureReportByteLength;
    USHORT Reserved[17];
    USHORT Counts[10];
} Caps;

/* What HidD_GetPreparsedData hands out: only what HidP_GetCaps needs. */
typedef struct {
    uint32_t magic;
    USHORT inputLength;
    USHORT outputLength;
} Preparsed;

static const uint32_t kPreparsedMagic = 0x4F525648u;

static BOOLEAN copyString(HANDLE handle, size_t offset, PVOID buffer, ULONG bytes) {
    struct OrvantaHidEntry entry;
    const wchar_t* text;
    size_t length;
    if (!orvantaShimEntryOf(handle, &entry) || bytes < sizeof(wchar_t)) {
        return FALSE;
    }
    text = (const wchar_t*)((const char*)&entry + offset);
    length = wcslen(text);
    if ((length + 1) * sizeof(wchar_t) > bytes) {
        length = bytes / sizeof(wchar_t) - 1;
    }
    memcpy(buffer, text, length * sizeof(wchar_t));
    ((wchar_t*)buffer)[length] = L'\0';
    return TRUE;
}

EXPORT void __stdcall HidD_GetHidGuid(GUID* guid) {
    static const GUID hid = {
        0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    *guid = hid;
}

EXPORT BOOLEAN __stdcall HidD_GetAttributes(HANDLE handle, Attributes* attributes) {
    struct OrvantaHidEntry entry;
    if (!orvantaShimEntryOf(handle, &entry)) {
        return FALSE;
    }
    attributes->VendorID = entry.vendorId;
    attributes->ProductID = entry.productId;
    attributes->VersionNumber = 0x0100;
    return TRUE;
}

EXPORT BOOLEAN __stdcall HidD_GetSerialNumberString(HANDLE handle, PVOID buffer, ULONG bytes) {
    return copyString(handle, offsetof(struct OrvantaHidEntry, serial), buffer, bytes);
}

EXPORT BOOLEAN __stdcall HidD_GetManufacturerString(HANDLE handle, PVOID buffer, ULONG bytes) {
    return copyString(handle, offsetof(struct OrvantaHidEntry, manufacturer), buffer, bytes);
}

EXPORT BOOLEAN __stdcall HidD_GetProductString(HANDLE handle, PVOID buffer, ULONG bytes) {
    return copyString(handle, offsetof(struct OrvantaHidEntry, product), buffer, bytes);
}

EXPORT BOOLEAN __stdcall HidD_GetIndexedString(HANDLE handle, ULONG index, PVOID buffer,
                                               ULONG bytes) {
    (void)handle, (void)index, (void)buffer, (void)bytes;
    return FALSE;
}

/* The simulated devices have no feature reports and no control-path input reports. */
EXPORT BOOLEAN __stdcall HidD_SetFeature(HANDLE handle, PVOID buffer, ULONG bytes) {
    (void)handle, (void)buffer, (void)bytes;
    return FALSE;
}

EXPORT BOOLEAN __stdcall HidD_GetFeature(HANDLE handle, PVOID buffer, ULONG bytes) {
    (void)handle, (void)buffer, (void)bytes;
    return FALSE;
}

EXPORT BOOLEAN __stdcall HidD_GetInputReport(HANDLE handle, PVOID buffer, ULONG bytes) {
    (void)handle, (void)buffer, (void)bytes;
    return FALSE;
}

EXPORT BOOLEAN __stdcall HidD_SetNumInputBuffers(HANDLE handle, ULONG count) {
    (void)handle;
    return count >= 2;
}

EXPORT BOOLEAN __stdcall HidD_GetPreparsedData(HANDLE handle, Preparsed** data) {
    struct OrvantaHidEntry entry;
    Preparsed* made;
    if (!orvantaShimEntryOf(handle, &entry)) {
        return FALSE;
    }
    made = (Preparsed*)HeapAlloc(GetProcessHeap(), 0, sizeof *made);
    if (made == NULL) {
        return FALSE;
    }
    made->magic = kPreparsedMagic;
    made->inputLength = entry.inputLength;
    made->outputLength = entry.outputLength;
    *data = made;
    return TRUE;
}

EXPORT BOOLEAN __stdcall HidD_FreePreparsedData(Preparsed* data) {
    return HeapFree(GetProcessHeap(), 0, data) ? TRUE : FALSE;
}

EXPORT LONG __stdcall HidP_GetCaps(const Preparsed* data, Caps* caps) {
    if (data == NULL || data->magic != kPreparsedMagic) {
        return HIDP_STATUS_INVALID_PREPARSED_DATA;
    }
    memset(caps, 0, sizeof *caps);
    caps->UsagePage = 0xFFAB;
    caps->Usage = 0x0200;
    caps->InputReportByteLength = data->inputLength;
    caps->OutputReportByteLength = data->outputLength;
    return HIDP_STATUS_SUCCESS;
}
