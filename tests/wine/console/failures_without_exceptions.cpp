// The run as tallisk-check.exe has it, built without exceptions, meeting a
// failure it cannot go on from: memory that runs out, or an error of the
// C++ library, at a point the argument names. Each ends the process, so
// each case is a run of its own:
//   failures_without_exceptions CASE tallisk-check-arguments...
// CASE:
//   registry-out-of-memory   the first registry read asks for more memory
//                            than there is
//   registry-library-error   the first registry read grows a string past
//                            its largest size
//   explanation-out-of-memory  the line explaining the verdict, written
//                            after it, asks for more memory than there is
//   before-the-run           more memory than there is, before the run
// The standard streams and the exit status are the test's to read.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/win32_console_host.h"
#include "run/tool_run.h"
#include "win32_system_access.h"

namespace {

// An allocation no machine can grant, made where the compiler cannot see
// it unused.
char* volatile g_granted = nullptr;
volatile std::size_t g_tooMuch = SIZE_MAX / 2;
void AskTooMuch() { g_granted = new char[g_tooMuch]; }

void GrowPastLargest() {
    std::u16string text;
    text.reserve(text.max_size() + 1);
}

enum class Case { RegistryOutOfMemory, RegistryLibraryError, ExplanationOutOfMemory, BeforeTheRun };

// This machine's registry, failing on its first read as the case says.
class FailingMachine final : public SystemAccess {
public:
    FailingMachine(const SystemAccess& machine, Case failure) : machine_(machine), failure_(failure) {}

    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override {
        Fail();
        return machine_.OpenLocalMachineKey(path);
    }
    AttributeQuery FileAttributes(const std::u16string& path) const override { return machine_.FileAttributes(path); }
    bool Has64BitView() const override { return machine_.Has64BitView(); }
    KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const override {
        Fail();
        return machine_.OpenKeyInView(path, view);
    }
    SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const override {
        Fail();
        return machine_.ListSubkeys(path, view);
    }

private:
    void Fail() const {
        if (failure_ == Case::RegistryOutOfMemory) AskTooMuch();
        if (failure_ == Case::RegistryLibraryError) GrowPastLargest();
    }

    const SystemAccess& machine_;
    const Case failure_;
};

// The process's streams, but standard error runs out of memory when the
// case says so.
class FailingHost final : public ConsoleHost {
public:
    explicit FailingHost(Case failure) : failure_(failure) {}

    std::uint32_t Write(StandardStream stream, std::u16string_view text) override {
        if (stream == StandardStream::Error && failure_ == Case::ExplanationOutOfMemory) AskTooMuch();
        return host_.Write(stream, text);
    }
    std::u16string ErrorMessage(std::uint32_t error) const override { return host_.ErrorMessage(error); }
    std::optional<std::u16string> ComputerName() const override { return host_.ComputerName(); }
    UtcTime Now() const override { return host_.Now(); }

private:
    Win32ConsoleHost host_;
    const Case failure_;
};

// Nothing is asked of folders, files or the Event Log in these runs.
class NoFolders final : public FolderProber {
public:
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline&) override {
        return {std::vector<std::optional<AttributeQuery>>(paths.size()), 0};
    }
};
class NoFile final : public ReportFile {
public:
    std::uint32_t Replace(const std::u16string&, std::u16string_view, const Deadline&) override { return 1; }
};
class NoLog final : public EventLog {
public:
    std::uint32_t Report(const LoggedEvent&, const Deadline&) override { return 1; }
};

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2) return 2;
    const std::u16string_view name = reinterpret_cast<const char16_t*>(argv[1]);
    const Case failure = name == u"registry-out-of-memory"      ? Case::RegistryOutOfMemory
                         : name == u"registry-library-error"    ? Case::RegistryLibraryError
                         : name == u"explanation-out-of-memory" ? Case::ExplanationOutOfMemory
                                                                 : Case::BeforeTheRun;
    if (failure == Case::BeforeTheRun) AskTooMuch();
    std::vector<std::u16string_view> arguments;
    for (int i = 2; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    const FailingMachine machine(ThisMachine(), failure);
    FailingHost host(failure);
    const SystemClock clock;
    NoFolders folders;
    NoFile file;
    NoLog log;
    return RunTool(arguments, machine, host, clock, folders, file, log);
}
