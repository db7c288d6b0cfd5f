#pragma once
// One command on one backend, real or simulated: finds and chooses the instrument, runs the
// listing or the command's handler, and says on standard error what the user should know.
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

// simulation: the instruments behind backend, or null for USB. The exit status.
int runOnBackend(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
                 const Plan& plan, const RunParts& parts, InterruptCatcher& interrupts,
                 Outputs& outputs);

}  // namespace orvanta::cli
