#include "ShimClient.h"

#include <string.h>

void orvantaShimList(struct OrvantaHidList* list) {
    wchar_t tag[64];
    wchar_t control[128];
    DWORD got = 0;
    const char request = 'L';
    memset(list, 0, sizeof *list);
    if (GetEnvironmentVariableW(ORVANTA_HID_PIPES_VARIABLE, tag, 64) == 0) {
        return;
    }
    wcscpy(control, ORVANTA_HID_PIPE_PREFIX);
    wcscat(control, tag);
    if (!CallNamedPipeW(control, (LPVOID)&request, 1, list, sizeof *list, &got, 5000) ||
        got != sizeof *list || list->count > ORVANTA_HID_MAX_DEVICES) {
        memset(list, 0, sizeof *list);
    }
}

BOOL orvantaShimEntryOf(HANDLE handle, struct OrvantaHidEntry* entry) {
    /* The file name of a pipe handle is the pipe's name after \\.\pipe, with its backslash. */
    union {
        FILE_NAME_INFO info;
        char bytes[sizeof(FILE_NAME_INFO) + 256 * sizeof(wchar_t)];
    } name;
    const size_t prefixLength = wcslen(L"\\\\.\\pipe");
    struct OrvantaHidList list;
    uint32_t i;
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, &name, sizeof name)) {
        return FALSE;
    }
    orvantaShimList(&list);
    for (i = 0; i < list.count; ++i) {
        const wchar_t* suffix = list.entries[i].pipe + prefixLength;
        if (wcslen(suffix) * sizeof(wchar_t) == name.info.FileNameLength &&
            _wcsnicmp(suffix, name.info.FileName, wcslen(suffix)) == 0) {
            *entry = list.entries[i];
            return TRUE;
        }
    }
    return FALSE;
}
