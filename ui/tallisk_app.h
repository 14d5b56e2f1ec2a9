#pragma once

#include "framework/app.h"

class CTalliskApp : public fw::App {
public:
    ~CTalliskApp() override = default;

protected:
    const fw::MessageMap& GetMessageMap() const override;

public:
    // Runs the main dialog once; FALSE ends the process when it closes.
    BOOL InitInstance() override;
};

extern CTalliskApp theApp;
