// What one run of the check found, and the one verdict that every output
// form words in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "release_check.h"
#include "model/name_list.h"
#include "records/setup_records.h"

struct RunOutcome {
    std::vector<ReleaseInspection> inspections;  // the releases checked, in catalogue order
    std::vector<UnknownRecord> unknownRecords;   // only when the run covers the whole machine
    // The key listing the setup records is there but could not be opened or
    // listed to the end: the Windows error that stopped it.
    std::optional<std::uint32_t> recordListError;
    int recordListView = 32;  // the registry view that error was met in: 32 or 64

    std::size_t ReleasesWithProblem() const;
    std::size_t ValuesNotChecked() const;
    // Everything the run could not check, as the monitoring line counts it:
    // unknown records, values whose folder query got no answer, and a
    // record list that could not be read.
    std::size_t UncheckedCount() const {
        return unknownRecords.size() + ValuesNotChecked() + (recordListError ? 1 : 0);
    }
};

// Ordered by weight: a problem outranks anything not checked, which
// outranks ok.
enum class Verdict { Ok, NotChecked, Problem };

Verdict VerdictOf(const RunOutcome& outcome);

// Why a run checked no release at all, as every form says it: "no known
// release is installed", or "none of the named releases is installed" when
// the run named its releases.
std::u16string_view NothingInstalled(bool releasesNamed);

// A release's problem lines counted: "1 problem", "3 problems".
std::u16string ProblemsCounted(std::size_t count);

// "ok", "not checked" or "problem": the verdict's name in documents.
const char* VerdictName(Verdict verdict);

// The error that kept the folder helper from starting, when it could not
// start; its folders were then never asked about.
std::optional<std::uint32_t> HelperStartError(const RunOutcome& outcome);

// Whether its folders were never asked about because every place for a
// waiting helper was taken.
bool FoundNoHelperPlace(const RunOutcome& outcome);

// How a summary opens its phrase of what was not checked: alone, and after
// the problems.
inline constexpr std::u16string_view kNotCheckedOpening = u"not checked: ";
inline constexpr std::u16string_view kNotCheckedAfterProblems = u"; not checked: ";

// What the run could not check, each folder, record and list a name of
// its own in list: "1 folder query got no answer in time (8.6:
// APRSYS320_GUI), setup record ASPENPLUS390 (32-bit view) of a release this
// tool does not know"; nothing when everything was checked.
void NameNotChecked(const RunOutcome& outcome, NameList& list);

// "problems found in 2 of 8 releases checked: 7.3, 8.0" into list, a part
// of its own, each release a name.
void NameProblems(const RunOutcome& outcome, NameList& list);
