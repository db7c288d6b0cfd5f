/* hidapi's Windows backend, compiled here with one addition that needs its device record:
   the outcome of the write its hid_write gave up on (see HidapiPendingWrite.h). */
#include "hid.c"

#include "devices/HidapiPendingWrite.h"

/* hid_write's own wait for its WriteFile. */
static const int kHidWriteWaitMs = 1000;

int orvanta_hid_settle_write(hid_device* dev, int timeoutMs) {
    DWORD written = 0;
    if (!HasOverlappedIoCompleted(&dev->write_ol)) {
        const int leftMs = timeoutMs > kHidWriteWaitMs ? timeoutMs - kHidWriteWaitMs : 0;
        if (WaitForSingleObject(dev->write_ol.hEvent, (DWORD)leftMs) != WAIT_OBJECT_0) {
            CancelIoEx(dev->device_handle, &dev->write_ol);
        }
        /* Waits for the cancellation too: it may lose to the write's completion. */
        return GetOverlappedResult(dev->device_handle, &dev->write_ol, &written, TRUE)
                   ? (int)written
                   : -1;
    }
    /* Finished after hid_write stopped waiting, or at once (which hid_write counts as a
       failure): its event is still set. A WriteFile that failed outright leaves it clear. */
    if (WaitForSingleObject(dev->write_ol.hEvent, 0) == WAIT_OBJECT_0) {
        return GetOverlappedResult(dev->device_handle, &dev->write_ol, &written, FALSE)
                   ? (int)written
                   : -1;
    }
    return -1;
}

int orvanta_hid_write_within(hid_device* dev, const unsigned char* data, size_t length,
                             int timeoutMs) {
    DWORD written = 0;
    if (!data || !length) {
        register_string_error(dev, L"Zero buffer/length");
        return -1;
    }
    /* A report longer than the device's is refused by the system anyway: hid_write says so. */
    if (length > dev->output_report_length) {
        return hid_write(dev, data, length);
    }
    register_string_error(dev, NULL);
    if (dev->write_buf == NULL) {
        dev->write_buf = (unsigned char*)malloc(dev->output_report_length);
        if (dev->write_buf == NULL) {
            register_string_error(dev, L"Out of memory");
            return -1;
        }
    }
    /* Always the device's own buffer: a write left pending outlives the caller's. */
    memcpy(dev->write_buf, data, length);
    memset(dev->write_buf + length, 0, dev->output_report_length - length);
    if (!WriteFile(dev->device_handle, dev->write_buf, dev->output_report_length, NULL,
                   &dev->write_ol)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            register_winapi_error(dev, L"WriteFile");
            return -1;
        }
        if (WaitForSingleObject(dev->write_ol.hEvent, (DWORD)timeoutMs) != WAIT_OBJECT_0) {
            return ORVANTA_HID_WRITE_PENDING;
        }
    }
    if (!GetOverlappedResult(dev->device_handle, &dev->write_ol, &written, FALSE)) {
        register_winapi_error(dev, L"hid_write/GetOverlappedResult");
        return -1;
    }
    return (int)written;
}

int orvanta_hid_finish_write(hid_device* dev, int timeoutMs) {
    DWORD written = 0;
    if (!HasOverlappedIoCompleted(&dev->write_ol) &&
        WaitForSingleObject(dev->write_ol.hEvent, (DWORD)timeoutMs) != WAIT_OBJECT_0) {
        return ORVANTA_HID_WRITE_PENDING;
    }
    if (!GetOverlappedResult(dev->device_handle, &dev->write_ol, &written, FALSE)) {
        register_winapi_error(dev, L"hid_write/GetOverlappedResult");
        return -1;
    }
    return (int)written;
}

void orvanta_hid_cancel_write(hid_device* dev) {
    DWORD written = 0;
    if (!HasOverlappedIoCompleted(&dev->write_ol)) {
        CancelIoEx(dev->device_handle, &dev->write_ol);
        /* Waits for the cancellation too: the buffer and the event go with the device. */
        GetOverlappedResult(dev->device_handle, &dev->write_ol, &written, TRUE);
    }
}
