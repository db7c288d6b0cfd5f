#pragma once
// A run on many instruments: whether an invocation asks for one, what is wrong with it before
// anything is touched, and the invocation each of its instruments is worked with.
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "devices/HidBackend.h"

namespace orvanta::cli {

// --all, --watch, a list in --serial or --port, or any option that only a run on many takes.
bool asksForMany(const Invocation& invocation);

// The names of a list option ("A1,B2"), as given; empty items left out.
std::vector<std::string> listedNames(const std::string& list);

// Whether the command writes a file of its own for each instrument.
bool writesFilePerInstrument(Command command);

// What is wrong with a run on many, beyond what a run on one checks; nothing when it is right.
std::optional<std::string> checkManyChoices(const Invocation& invocation);

// FILE with {serial}, {kind} and {port} filled in; a value's characters that could change the
// path (a separator, "..", a control character) become "_", as a device chooses its serial.
std::string fillPlaceholders(const std::string& pattern, const HidDeviceInfo& device,
                             const std::string& kindKey);

// The invocation one instrument is worked with: it alone named (by serial, else by port,
// else by path), its file and trace named for it, the options of many left out.
Invocation invocationFor(const Invocation& many, const HidDeviceInfo& device,
                         const std::string& kindKey, bool serialIsUnique);

}  // namespace orvanta::cli
