#pragma once
// After hid_write failed: the outcome of a write it may have left pending. hidapi's Windows
// backend stops waiting after 1000 ms and returns -1 with the WriteFile still running, so the
// report may yet reach the device; sending it again would send it twice.
#include <hidapi.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
// Waits for a write that hid_write left pending until timeoutMs after hid_write began, then
// cancels it; returns the bytes it wrote, or -1 when it failed, was cancelled or none was
// pending. Backends whose writes never outlive hid_write return -1 at once.
int orvanta_hid_settle_write(hid_device* device, int timeoutMs);

// What orvanta_hid_write_within returns for a write still running at its time-out.
#define ORVANTA_HID_WRITE_PENDING (-2)
// hid_write waiting at most timeoutMs: the bytes written, -1 when it failed, or
// ORVANTA_HID_WRITE_PENDING when it still runs; it then stays pending, its report copied into
// the device's own buffer, until orvanta_hid_finish_write or orvanta_hid_cancel_write ends it.
// Backends without pending writes just call hid_write.
int orvanta_hid_write_within(hid_device* device, const unsigned char* data, size_t length,
                             int timeoutMs);
// After orvanta_hid_write_within left a write pending: its outcome, waited for up to timeoutMs,
// as orvanta_hid_write_within returns it.
int orvanta_hid_finish_write(hid_device* device, int timeoutMs);
// Cancels the write left pending and waits until it has ended, so the device may close.
void orvanta_hid_cancel_write(hid_device* device);
#ifdef __cplusplus
}
#endif
