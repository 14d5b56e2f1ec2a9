#include "app.h"

#include "dialog.h"
#include "message_box.h"
#include "quiet_drive_errors.h"
#include "resource.h"

namespace fw {

namespace {

App* g_app = nullptr;

// Topics of dialogs in a help file are numbered from here by template ID.
constexpr DWORD kDialogHelpBase = 0x20000;

WideString ModulePath(HINSTANCE module) {
    WideString path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::size_t FileNameStart(const WideString& path) {
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == WideString::npos ? 0 : slash + 1;
}

// The path without the extension of its file name.
WideString WithoutExtension(const WideString& path) {
    const std::size_t dot = path.find_last_of(L'.');
    return dot == WideString::npos || dot < FileNameStart(path) ? path : path.substr(0, dot);
}

WideString LanguageAbbreviation(LANGID language) {
    wchar_t abbreviation[16] = {};
    const LCID locale = MAKELCID(language, SORT_DEFAULT);
    return GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, abbreviation, 16) > 0 ? abbreviation : L"";
}

}  // namespace

App::App() { g_app = this; }

App::~App() {
    if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

HINSTANCE App::ResourceInstance() const {
    return languageLibrary_ ? static_cast<HINSTANCE>(languageLibrary_.get()) : instance_;
}

HWND App::MainWindowHandle() const { return mainWindow_ != nullptr ? mainWindow_->GetSafeHwnd() : nullptr; }

BOOL App::InitInstance() {
    LoadLanguageLibrary();
    return TRUE;
}

int App::ExitInstance() {
    // Help asked for without a window to own it is told here instead.
    if (help_.open && help_.owner == nullptr) QuitHelp(nullptr);
    languageLibrary_.reset();
    return 0;
}

void App::LoadLanguageLibrary() {
    const LANGID user = GetUserDefaultUILanguage();
    const LANGID system = GetSystemDefaultUILanguage();
    const LANGID languages[] = {user, MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL), system,
                                MAKELANGID(PRIMARYLANGID(system), SUBLANG_NEUTRAL)};

    const WideString stem = WithoutExtension(path_);
    WideString tried;  // abbreviations already tried, separated by '|'
    auto tryLoad = [&](const WideString& abbreviation) {
        if (abbreviation.empty() || tried.find(L'|' + abbreviation + L'|') != WideString::npos) return false;
        tried += L'|' + abbreviation + L'|';
        // Only the resources are wanted: map it as data so none of its code
        // runs. Later flags (LOAD_LIBRARY_AS_IMAGE_RESOURCE) make XP refuse
        // the load, and the library would be skipped without a word.
        const HMODULE module =
            LoadLibraryExW((stem + abbreviation + L".dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) return false;
        languageLibrary_ = UniqueModule(module);
        return true;
    };
    for (const LANGID language : languages) {
        if (tryLoad(LanguageAbbreviation(language))) return;
    }
    tryLoad(L"LOC");
}

void App::SetRegistryKey(const wchar_t* company) {
    registryKey_ = company;
    profileName_ = name_;
}

void App::OnHelp() {
    const Dialog* dialog = mainWindow_;
    const HWND owner = MainWindowHandle();
    const DWORD topic = kDialogHelpBase + (dialog != nullptr ? dialog->TemplateId() : 0);
    const WideString helpFile = WithoutExtension(path_) + L".HLP";
    // Only the latest window to ask is remembered: another that asked
    // before quits its request first.
    if (help_.open && help_.owner != owner) QuitHelp(help_.owner);
    if (!WinHelpW(owner, helpFile.c_str(), HELP_CONTEXT, topic)) {
        MessageBox(owner, IDS_FW_HELP_FAILED, L"Failed to launch help.");
        return;
    }
    help_ = {true, owner, helpFile};
}

void App::QuitHelp(HWND window) {
    if (!help_.open || help_.owner != window) return;
    help_.open = false;
    WinHelpW(window, help_.file.c_str(), HELP_QUIT, 0);
}

int App::Run(HINSTANCE instance) {
    // A query on a drive that is not ready must fail quietly, not ask the user.
    QuietenDriveErrors();

    instance_ = instance;
    path_ = ModulePath(instance);
    name_ = WithoutExtension(path_.substr(FileNameStart(path_)));

    int exitCode = 0;
    try {
        if (InitInstance()) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            exitCode = static_cast<int>(message.wParam);
        }
        const int exitResult = ExitInstance();
        if (exitCode == 0) exitCode = exitResult;
    } catch (const std::bad_alloc&) {
        MessageBox(nullptr, IDS_FW_OUT_OF_MEMORY, L"Out of memory.", MB_OK | MB_ICONERROR);
        exitCode = -1;
    }
    return exitCode;
}

}  // namespace fw
