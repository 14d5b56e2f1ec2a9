// The driver's subcommands. Each returns its result as one JSON object, or
// throws DriverError.
#pragma once

#include <string>
#include <vector>

#include "resource.h"
#include "target.h"

namespace driver {

using Arguments = std::vector<std::wstring>;

// Controls of the Tallisk dialog the commands name by role.
constexpr int kReleaseList = IDC_VERSION;
constexpr int kResultsBox = IDC_RESULTS;

// A whole decimal or 0x-prefixed number, or DriverError.
long long ParseNumber(const std::wstring& text);
bool HasFlag(const Arguments& args, const wchar_t* flag);
// The value after flag, or fallback when the flag is absent.
std::wstring FlagValue(const Arguments& args, const wchar_t* flag, const std::wstring& fallback);

// Writes a line to standard output at once, ahead of the result, for a
// caller that watches a command still running.
void Progress(const char* line);

std::string Wait(const Options& options, const Arguments& args);
std::string Gone(const Options& options, const Arguments& args);
std::string State(const Options& options, const Arguments& args);
std::string Select(const Options& options, const Arguments& args);
std::string Click(const Options& options, const Arguments& args);
std::string Focus(const Options& options, const Arguments& args);
std::string Key(const Options& options, const Arguments& args);
std::string Results(const Options& options, const Arguments& args);
std::string Send(const Options& options, const Arguments& args);
std::string SysCommandClose(const Options& options, const Arguments& args);
std::string TopLevel(const Options& options, const Arguments& args);
std::string CloseWindow(const Options& options, const Arguments& args);

std::string ReadClipboard(const Options& options, const Arguments& args);
std::string HoldClipboard(const Options& options, const Arguments& args);

std::string DescribeMessageBox(const Options& options, const Arguments& args);
std::string CloseMessageBox(const Options& options, const Arguments& args);

std::string HelpListener(const Options& options, const Arguments& args);

std::string Version(const Options& options, const Arguments& args);
std::string Language(const Options& options, const Arguments& args);

}  // namespace driver
