#pragma once
// After hid_write failed: the outcome of a write it may have left pending. hidapi's Windows
// backend stops waiting after 1000 ms and returns -1 with the WriteFile still running, so the
// report may yet reach the device; sending it again would send it twice.
#include <hidapi.h>

extern "C" {
// Waits for a write that hid_write left pending until timeoutMs after hid_write began, then
// cancels it; returns the bytes it wrote, or -1 when it failed, was cancelled or none was
// pending. Backends whose writes never outlive hid_write return -1 at once.
int orvanta_hid_settle_write(hid_device* device, int timeoutMs);
}
