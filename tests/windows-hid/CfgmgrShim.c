/* cfgmgr32.dll for the tests: the HID interface list is the pipe host's devices; the device
   tree behind them (interface numbers, bus types) is not there, which hidapi takes in its
   stride. */
#include <string.h>

#include "ShimClient.h"

#define EXPORT __declspec(dllexport)
#define CR_SUCCESS 0x00000000
#define CR_BUFFER_SMALL 0x0000001A
#define CR_NO_SUCH_VALUE 0x00000025
#define CR_NO_SUCH_DEVNODE 0x0000000D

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

EXPORT DWORD __stdcall CM_Get_Device_Interface_PropertyW(const wchar_t* name, const void* key,
                                                         ULONG* type, BYTE* buffer, ULONG* size,
                                                         ULONG flags) {
    (void)name, (void)key, (void)type, (void)buffer, (void)size, (void)flags;
    return CR_NO_SUCH_VALUE;
}

EXPORT DWORD __stdcall CM_Locate_DevNodeW(DWORD* node, wchar_t* id, ULONG flags) {
    (void)node, (void)id, (void)flags;
    return CR_NO_SUCH_DEVNODE;
}

EXPORT DWORD __stdcall CM_Get_Parent(DWORD* parent, DWORD node, ULONG flags) {
    (void)parent, (void)node, (void)flags;
    return CR_NO_SUCH_DEVNODE;
}

EXPORT DWORD __stdcall CM_Get_DevNode_PropertyW(DWORD node, const void* key, ULONG* type,
                                                BYTE* buffer, ULONG* size, ULONG flags) {
    (void)node, (void)key, (void)type, (void)buffer, (void)size, (void)flags;
    return CR_NO_SUCH_VALUE;
}
