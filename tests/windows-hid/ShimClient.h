/* The DLLs' side of the pipes: the attached devices, and the entry behind an open handle. */
#ifndef ORVANTA_TESTS_WINDOWS_HID_SHIM_CLIENT_H
#define ORVANTA_TESTS_WINDOWS_HID_SHIM_CLIENT_H

#include <windows.h>

#include "ShimPipes.h"

/* Asks the control pipe; an empty list when no host answers. */
void orvantaShimList(struct OrvantaHidList* list);
/* The entry of the device whose pipe the handle is connected to; FALSE when it is none of
   them (or the device has gone). */
BOOL orvantaShimEntryOf(HANDLE handle, struct OrvantaHidEntry* entry);

#endif
