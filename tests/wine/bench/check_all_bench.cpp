#include "check_all_bench.h"

#include <string>
#include <vector>

#include "check_all_workload.h"
#include "figures.h"
#include "stopwatch.h"
#include "utf8.h"
#include "win32_system_access.h"

namespace {

constexpr int kWarmUp = 20;

void PrintCounts(const char* side, const CallCounts& counts) {
    const std::string prefix = std::string("check_all_") + side + "_";
    PrintCount((prefix + "key_opens").c_str(), counts.keyOpens);
    PrintCount((prefix + "value_queries").c_str(), counts.valueQueries);
    PrintCount((prefix + "attribute_queries").c_str(), counts.attributeQueries);
    PrintCount((prefix + "key_closes").c_str(), counts.keyCloses);
}

}  // namespace

int RunCheckAllBench(const std::u16string& root, int repetitions) {
    // A machine without the records would time five-line failure blocks
    // and no attribute queries: not the workload meant.
    const std::u16string expected = ExpectedSampleText(root);
    if (CheckAllText() != expected) {
        PrintNote("check_all: error: Check All does not give the sample machine's text; apply the sample under " +
                  ToUtf8(root) + " first");
        return 1;
    }

    // Both sides must make the same Windows calls, or the ratio compares
    // different work.
    CountingAccess counting(ThisMachine());
    CheckAllText(counting);
    BareCalls bare;
    const CallCounts bareCounts = bare.Run();
    PrintCounts("check", counting.Counts());
    PrintCounts("bare", bareCounts);
    if (!(counting.Counts() == bareCounts)) {
        PrintNote("check_all: error: the bare loop does not make the calls the check makes");
        return 1;
    }

    // The Check All text is built and released within the timed interval.
    auto timeCheckAll = [] {
        const Stopwatch watch;
        CheckAllText();
        return watch.ElapsedMicroseconds();
    };
    auto timeBare = [&bare] {
        const Stopwatch watch;
        bare.Run();
        return watch.ElapsedMicroseconds();
    };

    for (int i = 0; i < kWarmUp; ++i) {
        timeCheckAll();
        timeBare();
    }
    std::vector<double> checkAll, bareCalls, pairRatios;
    checkAll.reserve(static_cast<std::size_t>(repetitions));
    bareCalls.reserve(static_cast<std::size_t>(repetitions));
    for (int i = 0; i < repetitions; ++i) {
        // Alternate which side goes first, so neither always follows the other.
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = timeCheckAll();
            b = timeBare();
        } else {
            b = timeBare();
            a = timeCheckAll();
        }
        checkAll.push_back(a);
        bareCalls.push_back(b);
        pairRatios.push_back(a / b);
    }

    PrintCount("check_all_repetitions", repetitions);
    PrintFigure("check_all_p10_us", Quantile(checkAll, 0.1), 1);
    PrintFigure("check_all_median_us", Median(checkAll), 1);
    PrintFigure("check_all_p90_us", Quantile(checkAll, 0.9), 1);
    PrintFigure("bare_calls_p10_us", Quantile(bareCalls, 0.1), 1);
    PrintFigure("bare_calls_median_us", Median(bareCalls), 1);
    PrintFigure("bare_calls_p90_us", Quantile(bareCalls, 0.9), 1);
    PrintFigure("check_all_pair_ratio_median", Median(pairRatios));
    PrintFigure("check_all_ratio", Median(checkAll) / Median(bareCalls));
    return 0;
}
