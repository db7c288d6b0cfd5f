#pragma once
// The signals of the bridge tools (orvanta-uhid, orvanta-usb-gadget): SIGTERM and SIGINT stop
// the bridge, SIGUSR1 presses the reset button of the instrument the tool was told about.
namespace orvanta::sim {

void installBridgeSignals();
bool stopRequested();
// True once for each SIGUSR1 since the last call.
bool takeResetRequest();

}  // namespace orvanta::sim
