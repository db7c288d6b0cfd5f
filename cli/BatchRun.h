#pragma once
// A command on many instruments in one run: each worked on a thread of its own by the same
// steps as a run on one, under its own claim, with its own file; the instruments still
// waiting for their reset button named together; a table at the end, and a ledger row each.
#include "cli/CommandPlan.h"
#include "cli/Interrupts.h"
#include "cli/Run.h"
#include "cli/RunOutputs.h"
#include "devices/HidBackend.h"

namespace orvanta {
struct KnownKinds;
}
namespace orvanta::sim {
class Simulation;
}

namespace orvanta::cli {

// The exit status: 0 when every instrument succeeded (or was left alone as done), 1 when any
// did not, 2 for a wrong invocation.
int runOnMany(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation, const Plan& plan,
              const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs);

}  // namespace orvanta::cli
