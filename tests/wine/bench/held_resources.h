// Handles that an injected fault "leaks": kept out of reach of the code
// under test until the figures are taken, then released like any other.
#pragma once

#include <windows.h>

#include <vector>

class HeldResources {
public:
    HeldResources() = default;
    ~HeldResources() {
        for (const HKEY key : keys_) RegCloseKey(key);
        for (const HGLOBAL block : blocks_) GlobalFree(block);
    }
    HeldResources(const HeldResources&) = delete;
    HeldResources& operator=(const HeldResources&) = delete;

    void HoldKey(HKEY key) { keys_.push_back(key); }
    void HoldBlock(HGLOBAL block) { blocks_.push_back(block); }

private:
    std::vector<HKEY> keys_;
    std::vector<HGLOBAL> blocks_;
};
