#pragma once
// "restore FOLDER": a backup put back onto its instrument. The manifest is checked against the
// instrument (kind, serial) and every file against its SHA-256 before anything is sent; then
// each part is loaded by the command that loads it (load, load-bank-b, and with --firmware
// update), one after the other. Says at the end what was put back and what was left alone.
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

int runRestore(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
               const Plan& plan, const RunParts& parts, InterruptCatcher& interrupts,
               Outputs& outputs);

}  // namespace orvanta::cli
