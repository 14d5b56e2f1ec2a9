// Every cause a run reports as a problem or as not checked, worded once for
// every form that says it: a writer takes its words from the cause's entry
// and fills in the run's particulars (Worded), so that no two forms can come
// to say the same fact in different words. The dialog's report says only
// what its blocks say; the other forms are the console's.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class Cause {
    RecordAbsent,
    RecordUnreadable,
    RecordOnly64BitView,
    RecordIncomplete,
    UnknownRelease,
    RecordListUnreadable,
    HelperNotStarted,
    NoHelperPlace,
    NoAnswerInTime,
    OutputNotWritten,
    OutputNotWrittenInTime,
    OutputIsFolder,
    FolderAtTemporary,
    OutputNoHelperPlace,
    OutputFileUnchanged,
    OutputFileMayBeReplaced,
    EventNotReported,
    EventNotReportedInTime,
};

// Each form's words for one cause; empty where a form does not say it. %1,
// %2, ... stand for the particulars, as Worded fills them in. The words are
// plain ASCII, kept as 8-bit text until Worded widens them: in
// tallisk-check.exe that takes about 600 bytes less than UTF-16 would.
struct CauseWords {
    Cause cause;
    // The text report: a line of its own (CR LF added by the writer), or the
    // end of the line of the value it concerns.
    std::string_view report;
    // The one-line summary: the standard-error line and the monitoring
    // status text.
    std::string_view summary;
    // A JUnit test case: its name, its message, and the text inside it.
    std::string_view junitName;
    std::string_view junitMessage;
    std::string_view junitText;
    // The JSON document's name for it.
    std::string_view json;
};

// The root key the registry paths of the console's messages start from.
inline constexpr std::u16string_view kLocalMachineRoot = u"HKEY_LOCAL_MACHINE\\";

inline constexpr std::u16string_view kFolderQuery = u"folder query";
inline constexpr std::u16string_view kFolderQueries = u"folder queries";

inline constexpr CauseWords kCauseWords[] = {
    {Cause::RecordAbsent, {}, {}, {}, {}, {}, "absent"},
    {Cause::RecordUnreadable, {}, {}, {}, {}, {}, "unreadable"},
    {Cause::RecordOnly64BitView, {}, {}, {}, {}, {}, "64-bit view only"},
    {Cause::RecordIncomplete, {}, {}, {}, {}, {}, "incomplete"},
    // %1 the product key's name, %2 the view's width, %3 the Destinations
    // key's path.
    {Cause::UnknownRelease,
     "Setup record %1 (%2-bit view) is of a release this tool does not know: not checked",
     "setup record %1 (%2-bit view) of a release this tool does not know",
     "%1 (%2-bit view)",
     "setup record of a release this tool does not know",
     "%3 (%2-bit view)",
     {}},
    // %1 the products key's path, %2 the Windows error, %3 the width of
    // the view it was met in.
    {Cause::RecordListUnreadable,
     "The setup records below %1 (%3-bit view) could not be listed (error %2): not checked",
     "the list of setup records (%3-bit view) could not be read (error %2)",
     "setup records",
     "the list of setup records (%3-bit view) could not be read (error %2)",
     "the list of setup records (%3-bit view) could not be read (error %2)",
     {}},
    // %1 the Windows error, %2 the folder queries counted.
    {Cause::HelperNotStarted,
     " Not checked: the folder helper could not start (error %1)",
     "the folder helper could not start (error %1): %2 not made (",
     {},
     "%2 not made: the folder helper could not start",
     {},
     "helper not started"},
    // %2 the folder queries counted.
    {Cause::NoHelperPlace,
     " Not checked: four folder helpers of earlier runs still wait for a file server",
     "four folder helpers of earlier runs still wait for a file server: %2 not made (",
     {},
     "%2 not made: four folder helpers of earlier runs still wait",
     {},
     "too many helpers"},
    // %1 the seconds waited, %2 the folder queries counted.
    {Cause::NoAnswerInTime,
     " Not checked: no answer within %1 s",
     "%2 got no answer in time (",
     {},
     "%2 got no answer in time",
     {},
     "timed out"},
    // %1 where to (a file, quoted), %2 ": " and the system's message, when
    // it has one, %3 the Windows error.
    {Cause::OutputNotWritten, {}, "could not write %1%2 (error %3)", {}, {}, {}, {}},
    // %1 the file, quoted, %2 the run's --timeout.
    {Cause::OutputNotWrittenInTime, {}, "could not write %1 within the deadline (%2 s)", {}, {}, {}, {}},
    // %1 the file, quoted.
    {Cause::OutputIsFolder, {}, "could not write %1: it is a folder", {}, {}, {}, {}},
    // %1 the file, %2 its temporary file, both quoted.
    {Cause::FolderAtTemporary, {}, "could not write %1: the folder %2 stands where its temporary file goes", {},
     {}, {}, {}},
    // %1 the file, quoted.
    {Cause::OutputNoHelperPlace, {}, "could not write %1: four helpers of earlier runs still wait to write report files",
     {}, {}, {}, {}},
    // What became of the report file, after any of the four above.
    {Cause::OutputFileUnchanged, {}, "; the file is unchanged", {}, {}, {}, {}},
    {Cause::OutputFileMayBeReplaced, {}, "; the file may have been replaced by a rename the file server had not finished",
     {}, {}, {}, {}},
    // --event-log; the verdict stands. %1 ": " and the system's message,
    // when it has one, %2 the Windows error.
    {Cause::EventNotReported, {}, "could not report the event to the Event Log%1 (error %2)", {}, {}, {}, {}},
    // %1 the run's --timeout.
    {Cause::EventNotReportedInTime, {}, "could not report the event to the Event Log within the deadline (%1 s)",
     {}, {}, {}, {}},
};

// One form's words for a cause, and its JSON name. Taken as the program is
// compiled, so that a program carries only the words it uses, not the whole
// table.
consteval std::string_view WordsOf(Cause cause, std::string_view CauseWords::*form) {
    return kCauseWords[static_cast<int>(cause)].*form;
}
consteval const char* JsonNameOf(Cause cause) { return kCauseWords[static_cast<int>(cause)].json.data(); }

// pattern, widened, with each %1 to %9 replaced by that one of values
// (empty when it has no such value).
std::u16string Worded(std::string_view pattern, std::initializer_list<std::u16string_view> values);
