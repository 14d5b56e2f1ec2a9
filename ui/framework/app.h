// The application object: one per process, constructed as a global before
// start-up, which then calls InitInstance.
#pragma once

#include <windows.h>

#include "handles.h"
#include "message_map.h"
#include "wide_string.h"

namespace fw {

class Dialog;

class App : public CommandTarget {
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Current();

    // Looks for a language resource library beside the executable; the first
    // that loads supplies every resource from then on. Returns TRUE.
    virtual BOOL InitInstance();
    // Called when InitInstance returns FALSE or the message loop ends.
    virtual int ExitInstance();

    // The executable's file name without its extension.
    const WideString& Name() const { return name_; }
    // The module that supplies dialogs, icons and strings.
    HINSTANCE ResourceInstance() const;

    // Records where per-user settings would live, as start-up requires.
    // Nothing is read or written there.
    void SetRegistryKey(const wchar_t* company);

    Dialog* MainWindow() const { return mainWindow_; }
    void SetMainWindow(Dialog* window) { mainWindow_ = window; }
    HWND MainWindowHandle() const;

    // Opens the help file named like the executable at the main dialog's topic.
    void OnHelp();
    // Windows Help wants HELP_QUIT from a window that asked it for a topic
    // before that window is destroyed; windows call this as they go.
    void QuitHelp(HWND window);

    // Start-up and shut-down around InitInstance; used by the entry point.
    int Run(HINSTANCE instance);

private:
    // The help file Windows Help was last asked about, and by which window.
    struct HelpRequest {
        bool open = false;
        HWND owner = nullptr;
        WideString file;
    };

    void LoadLanguageLibrary();

    HINSTANCE instance_ = nullptr;
    WideString path_;  // the executable's full path
    WideString name_;
    WideString registryKey_;
    WideString profileName_;
    UniqueModule languageLibrary_;
    Dialog* mainWindow_ = nullptr;
    HelpRequest help_;
};

}  // namespace fw
