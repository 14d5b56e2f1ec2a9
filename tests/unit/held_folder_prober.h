// A folder prober over the in-memory machine whose answer for a held path
// comes only once the test releases it, from another thread while Ask
// waits. Ask waits for held answers for the time it is given, each second of
// which lasts `second` of real time here, and leaves those still held
// unanswered. Every other path is answered at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "helper/folder_prober.h"
#include "system_access.h"

class HeldFolderProber final : public FolderProber {
public:
    HeldFolderProber(const SystemAccess& machine, std::chrono::milliseconds second)
        : machine_(machine), second_(second) {}

    void Hold(const std::u16string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_.insert(path);
    }

    void Release(const std::u16string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(path);
        changed_.notify_all();
    }

    // Returns once Ask is waiting for a held answer.
    void AwaitWaiting() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }

    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline& deadline) override {
        const std::uint32_t millisecondsLeft = deadline.MillisecondsLeft();
        std::unique_lock<std::mutex> lock(mutex_);
        batches_.push_back(paths);
        deadlines_.push_back(millisecondsLeft);
        const auto anyHeld = [&] {
            for (const std::u16string& path : paths) {
                if (held_.count(path) != 0) return true;
            }
            return false;
        };
        if (anyHeld()) {
            waiting_ = true;
            changed_.notify_all();
            changed_.wait_until(lock, std::chrono::steady_clock::now() + second_ * millisecondsLeft / 1000,
                                [&] { return !anyHeld(); });
            waiting_ = false;
        }
        FolderAnswers answers;
        for (const std::u16string& path : paths) {
            if (held_.count(path) != 0) {
                answers.answers.emplace_back();
            } else {
                answers.answers.emplace_back(machine_.FileAttributes(path));
            }
        }
        return answers;
    }

    // The paths of every Ask, and the milliseconds each was given.
    std::vector<std::vector<std::u16string>> Batches() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return batches_;
    }
    std::vector<std::uint32_t> Deadlines() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return deadlines_;
    }

private:
    const SystemAccess& machine_;
    const std::chrono::milliseconds second_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::u16string> held_;
    bool waiting_ = false;
    std::vector<std::vector<std::u16string>> batches_;
    std::vector<std::uint32_t> deadlines_;
};
