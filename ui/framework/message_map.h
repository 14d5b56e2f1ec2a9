// Static message maps: each class that handles messages lists them in a
// constant table (message, notification code, control ID, handler), searched
// in order, derived class first, then its base.
#pragma once

#include <windows.h>

#include <type_traits>

namespace fw {

class CommandTarget;

using HandlerThunk = LRESULT (*)(CommandTarget& target);

struct MessageMapEntry {
    UINT message;
    UINT code;  // WM_COMMAND only: notification code
    UINT id;    // WM_COMMAND only: control or command ID
    HandlerThunk thunk;
};

struct MessageMap {
    const MessageMap* base;
    const MessageMapEntry* first;
    const MessageMapEntry* last;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual const MessageMap& GetMessageMap() const;

    // The first entry for message (and, for WM_COMMAND, code and id) in this
    // object's map chain, or null.
    const MessageMapEntry* FindHandler(UINT message, UINT code, UINT id) const;
};

namespace detail {

template <class Method>
struct MethodTraits;

template <class Class, class Result>
struct MethodTraits<Result (Class::*)()> {
    using ClassType = Class;
    using ResultType = Result;
};

template <auto Method>
LRESULT Invoke(CommandTarget& target) {
    using Traits = MethodTraits<decltype(Method)>;
    auto& self = static_cast<typename Traits::ClassType&>(target);
    using Result = typename Traits::ResultType;
    if constexpr (std::is_void_v<Result>) {
        (self.*Method)();
        return 0;
    } else if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<LRESULT>((self.*Method)());
    } else {
        return static_cast<LRESULT>((self.*Method)());
    }
}

}  // namespace detail

// A window message handled by a method taking no arguments.
template <auto Method>
constexpr MessageMapEntry OnMessage(UINT message) {
    return {message, 0, 0, &detail::Invoke<Method>};
}

// A control notification or command.
template <auto Method>
constexpr MessageMapEntry OnCommand(UINT code, UINT id) {
    return {WM_COMMAND, code, id, &detail::Invoke<Method>};
}

template <std::size_t N>
constexpr MessageMap MakeMessageMap(const MessageMap* base, const MessageMapEntry (&entries)[N]) {
    return {base, entries, entries + N};
}

}  // namespace fw
