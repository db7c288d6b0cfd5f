/* hidapi's Windows backend, compiled here with one addition that needs its device record:
   the outcome of the write its hid_write gave up on (see HidapiPendingWrite.h). */
#include "hid.c"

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
