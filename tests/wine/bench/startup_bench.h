// Start-up of the dialog application against a bare dialog program made
// from the same template: from process creation to the dialog visible and
// the process idle.
#pragma once

#include <string>

// Alternates the two programs, closing each before the next starts. Prints
// the medians and, last, startup_ratio=<app / baseline>. Needs a display.
int RunStartupBench(const std::wstring& app, const std::wstring& baseline, int runs);
