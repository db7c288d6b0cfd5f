#pragma once
// What the window shows beside its status text, as its tooltip and accessible description:
// what the status means and what to do, worded for a window (it never asks for a command-line
// option), with the run's values in place.
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"

namespace orvanta {

class DeviceCatalogue;
struct DeviceKind;

// The explanation of the status text an outcome ends with; empty for one without. chosenFile:
// the path of the run's file dialog, empty when it showed none.
std::string statusExplanation(const HandlerOutcome& outcome, const DeviceCatalogue& catalogue,
                              const std::string& chosenFile);

// The instruments a search found but cannot work with, and how to make each usable; empty
// when there are none.
std::string unopenedExplanation(const std::vector<UnopenedInstrument>& unopened);

// The explanation of the request to press the reset button of an instrument of kind.
std::string resetPromptExplanation(const DeviceKind& kind);

}  // namespace orvanta
