// The command line of tallisk-check, read into a Command (command/command.h).
//
//   tallisk-check [--installed] [--json | --format FORMAT] [--release LABEL=CODE]...
//                 [--output FILE] [--timeout SECONDS] [RELEASE...]
//   tallisk-check --help | --version
//
// No RELEASE checks every release of the run's catalogue: the table's rows,
// then each --release in the order given, its LABEL kept exactly as given.
// A RELEASE, once surrounding spaces are taken off, names the release of
// that label, or else the release whose label it is without one leading V or
// v ("V8.6", " 8.6 "); releases run in catalogue order and once each however
// often they are named. --installed keeps, of those, the ones whose setup
// record is anywhere to be seen (not absent). The text for a single named
// release is exactly its block; for any other selection each block is
// followed by an empty line, as in Check All. --output sends the report to
// FILE in place of standard output. --timeout bounds the whole run, folder
// queries included (whole seconds, 1 to 3600). --help and --version stand
// alone: anything beside them is a stray argument.
//
// Each option is a row of one table in command_line.cpp: an option that
// takes a value takes the next argument, or what follows "=" in the same
// one ("--timeout 5", "--timeout=5").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command/command.h"

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments);

// Both end in CR LF.
std::u16string HelpText();
std::u16string VersionText();
