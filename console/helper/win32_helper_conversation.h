// One conversation with a helper process (win32_folder_helper.h): it is
// started, sent its request and read from on a thread of its own, which the
// caller stops waiting for when its time is up and leaves behind. Whatever
// the helper then still waits for, nothing it holds keeps this process or
// its callers waiting:
//
// - the helper inherits only its own ends of two anonymous pipes and NUL,
//   never this process's standard handles (they are made non-inheritable
//   first), so a caller reading this process's output through a pipe sees
//   it end when this process ends;
// - it is started without a console (HelperStartFor), in the system folder,
//   so that it holds neither the caller's console nor its folder.
//
// No object is named, so no other user can create or take one first, and
// nothing but the switch is put on the helper's command line, which others
// could read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "deadline/deadline.h"
#include "host/win32_handles.h"

struct HelperReply {
    std::string answer;  // the answer's bytes that came in time
    // The Windows error that kept the helper from being started; 0 when it
    // was started, or its start had not been tried when the time was up.
    std::uint32_t notStarted = 0;
};

// Sends request to a new helper and takes up to answerBytes of its answer
// until the deadline, with allowance, has passed.
HelperReply AskHelper(std::string request, std::size_t answerBytes, const Deadline& deadline, Allowance allowance);

struct HelperConversation;
// Lets go of one hold on a conversation: the last to let go frees it.
struct LetGoOfConversation {
    void operator()(HelperConversation* conversation) const;
};

// A helper started before its request is known, so that its start (slow on
// a loaded machine) costs none of the time the request is given: Ask sends
// the request and takes up to answerBytes of the answer, as AskHelper does,
// once. Dropped without Ask, it lets the helper go.
class EarlyHelper {
public:
    explicit EarlyHelper(std::size_t answerBytes);
    EarlyHelper(const EarlyHelper&) = delete;
    EarlyHelper& operator=(const EarlyHelper&) = delete;
    ~EarlyHelper();
    HelperReply Ask(std::string request, const Deadline& deadline, Allowance allowance);

private:
    std::unique_ptr<HelperConversation, LetGoOfConversation> conversation_;  // this object's hold on it
    UniqueHandle thread_;  // the thread that carries it; empty if none
    bool asked_ = false;
};
