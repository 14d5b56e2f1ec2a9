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
    OutputNoHelperPlace,
    OutputFileUnchanged,
    OutputFileMayBeReplaced,
};

// Each form's words for one cause; empty where a form does not say it. %1,
// %2, ... stand for the particulars, as Worded fills them in.
struct CauseWords {
    Cause cause;
    // The text report: a line of its own (CR LF added by the writer), or the
    // end of the line of the value it concerns.
    std::u16string_view report;
    // The one-line summary: the standard-error line and the monitoring
    // status text.
    std::u16string_view summary;
    // A JUnit test case: its name, its message, and the text inside it.
    std::u16string_view junitName;
    std::u16string_view junitMessage;
    std::u16string_view junitText;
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
     u"Setup record %1 (%2-bit view) is of a release this tool does not know: not checked",
     u"setup record %1 (%2-bit view) of a release this tool does not know",
     u"%1 (%2-bit view)",
     u"setup record of a release this tool does not know",
     u"%3 (%2-bit view)",
     {}},
    // %1 the products key's path, %2 the Windows error.
    {Cause::RecordListUnreadable,
     u"The setup records below %1 could not be listed (error %2): not checked",
     u"the list of setup records could not be read (error %2)",
     u"setup records",
     u"the list of setup records could not be read (error %2)",
     u"the list of setup records could not be read (error %2)",
     {}},
    // %1 the Windows error, %2 the folder queries counted.
    {Cause::HelperNotStarted,
     u" Not checked: the folder helper could not start (error %1)",
     u"the folder helper could not start (error %1): %2 not made (",
     {},
     u"%2 not made: the folder helper could not start",
     {},
     "helper not started"},
    // %2 the folder queries counted.
    {Cause::NoHelperPlace,
     u" Not checked: four folder helpers of earlier runs still wait for a file server",
     u"four folder helpers of earlier runs still wait for a file server: %2 not made (",
     {},
     u"%2 not made: four folder helpers of earlier runs still wait",
     {},
     "too many helpers"},
    // %1 the seconds waited, %2 the folder queries counted.
    {Cause::NoAnswerInTime,
     u" Not checked: no answer within %1 s",
     u"%2 got no answer in time (",
     {},
     u"%2 got no answer in time",
     {},
     "timed out"},
    // %1 where to (a file, quoted), %2 ": " and the system's message, when
    // it has one, %3 the Windows error.
    {Cause::OutputNotWritten, {}, u"could not write %1%2 (error %3)", {}, {}, {}, {}},
    // %1 the file, quoted, %2 the run's --timeout.
    {Cause::OutputNotWrittenInTime, {}, u"could not write %1 within the deadline (%2 s)", {}, {}, {}, {}},
    // %1 the file, quoted.
    {Cause::OutputNoHelperPlace, {}, u"could not write %1: four helpers of earlier runs still wait to write report files",
     {}, {}, {}, {}},
    // What became of the report file, after any of the three above.
    {Cause::OutputFileUnchanged, {}, u"; the file is unchanged", {}, {}, {}, {}},
    {Cause::OutputFileMayBeReplaced, {}, u"; the file may have been replaced by a rename the file server had not finished",
     {}, {}, {}, {}},
};

// A cause's words, as a constant: a program then carries only the words it
// uses, not the whole table.
template <Cause cause>
inline constexpr CauseWords kWordsOf = kCauseWords[static_cast<int>(cause)];

// pattern with each %1 to %9 replaced by that one of values (empty when it
// has no such value).
std::u16string Worded(std::u16string_view pattern, std::initializer_list<std::u16string_view> values);
