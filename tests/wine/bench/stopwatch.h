// Wall-clock intervals from the performance counter.
#pragma once

#include <windows.h>

class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart() { QueryPerformanceCounter(&start_); }
    double ElapsedMicroseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1e6 / static_cast<double>(Frequency());
    }
    double ElapsedMilliseconds() const { return ElapsedMicroseconds() / 1000.0; }

private:
    static LONGLONG Frequency() {
        static const LONGLONG frequency = [] {
            LARGE_INTEGER value;
            QueryPerformanceFrequency(&value);
            return value.QuadPart;
        }();
        return frequency;
    }
    LARGE_INTEGER start_;
};
