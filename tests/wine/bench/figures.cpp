#include "figures.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

void InitFigures() {
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, nullptr, _IOLBF, 4096);
}

void PrintNote(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void PrintFigure(const char* name, double value, int decimals) {
    std::printf("%s=%.*f\n", name, decimals, value);
    std::fflush(stdout);
}

void PrintCount(const char* name, long long value) {
    std::printf("%s=%lld\n", name, value);
    std::fflush(stdout);
}

double Quantile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0.0;
    // For an even count the median is the mean of the two middle samples.
    if (fraction == 0.5 && samples.size() % 2 == 0) {
        const auto upper = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), upper, samples.end());
        const double high = *upper;
        const double low = *std::max_element(samples.begin(), upper);
        return (low + high) / 2.0;
    }
    const double rank = std::ceil(fraction * static_cast<double>(samples.size()));
    const std::size_t index = rank < 1.0 ? 0 : std::min(samples.size() - 1, static_cast<std::size_t>(rank) - 1);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}
