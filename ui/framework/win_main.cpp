// The process entry point: hands over to the application object.
#include "app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    fw::App* app = fw::App::Current();
    return app != nullptr ? app->Run(instance) : -1;
}

