// Owners for the Windows handles the application holds for a while.
#pragma once

#include <windows.h>

namespace fw {

// A module loaded by the application; freed with it.
class UniqueModule {
public:
    UniqueModule() = default;
    explicit UniqueModule(HMODULE module) : module_(module) {}
    ~UniqueModule() { reset(); }
    // The source is left null, so its destructor frees nothing and the module is freed once.
    UniqueModule(UniqueModule&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
    UniqueModule& operator=(UniqueModule&& other) noexcept {
        // Without this test a self-move would free the module and leave the object null.
        if (this != &other) {
            reset();
            module_ = other.module_;
            other.module_ = nullptr;
        }
        return *this;
    }
    UniqueModule(const UniqueModule&) = delete;
    UniqueModule& operator=(const UniqueModule&) = delete;

    HMODULE get() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }
    // May be called again: the handle is null afterwards, so neither a second call nor the
    // destructor frees it twice.
    void reset() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    HMODULE module_ = nullptr;
};

// BeginPaint to EndPaint.
class PaintContext {
public:
    // BeginPaint fills paint_, which EndPaint needs back with the same window. It also validates
    // the update region; otherwise WM_PAINT would keep arriving.
    explicit PaintContext(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
    ~PaintContext() { EndPaint(window_, &paint_); }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A movable global memory block, freed unless released to a new owner.
class GlobalBlock {
public:
    // A failed allocation leaves the block null, so test the object before use.
    GlobalBlock(UINT flags, SIZE_T bytes) : block_(GlobalAlloc(flags, bytes)) {}
    ~GlobalBlock() {
        if (block_) GlobalFree(block_);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    HGLOBAL get() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }
    // The caller must free the block or pass it on, since the destructor no longer will.
    HGLOBAL release() {
        HGLOBAL block = block_;
        block_ = nullptr;
        return block;
    }

private:
    HGLOBAL block_;
};

// GlobalLock to GlobalUnlock.
class GlobalLockGuard {
public:
    // The guard does not own the block, which must stay allocated until the guard is gone. If
    // locking fails, get() returns null.
    explicit GlobalLockGuard(HGLOBAL block) : block_(block), bytes_(GlobalLock(block)) {}
    ~GlobalLockGuard() {
        // A failed lock has nothing to undo.
        if (bytes_) GlobalUnlock(block_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    void* get() const { return bytes_; }

private:
    HGLOBAL block_;
    void* bytes_;
};

}  // namespace fw
