// Output of the benchmark program: one "name=value" figure per line, so that
// scripts read the figures they need by name and ignore the rest.
#pragma once

#include <string>
#include <vector>

// Standard output in binary mode: a line ends in "\n" alone.
void InitFigures();

void PrintNote(const std::string& text);
void PrintFigure(const char* name, double value, int decimals = 3);
void PrintCount(const char* name, long long value);

// The value below which the given fraction of the samples lie (nearest
// rank); Quantile(samples, 0.5) is the median. Empty samples give 0.
double Quantile(std::vector<double> samples, double fraction);
inline double Median(const std::vector<double>& samples) { return Quantile(samples, 0.5); }
