#include "value_detail.h"

#include "cause_words.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kMissing = {kErrorFileNotFound, kErrorPathNotFound, kErrorInvalidDrive};

constexpr std::array kInvalidName = {kErrorInvalidName, kErrorBadPathname};

constexpr std::array kAccessDenied = {kErrorAccessDenied, kErrorNetworkAccessDenied, kErrorLogonFailure};

constexpr std::array kUnreachable = {
    kErrorRemNotList,       kErrorBadNetpath,          kErrorNetworkBusy,        kErrorDevNotExist,
    kErrorBadNetResp,       kErrorUnexpNetErr,         kErrorNetnameDeleted,     kErrorBadNetName,
    kErrorConnectionUnavail, kErrorNoNetOrBadPath,     kErrorNoNetwork,          kErrorConnectionRefused,
    kErrorNetworkUnreachable, kErrorHostUnreachable,   kErrorConnectionAborted,  kErrorNotConnected,
};

template <typename List>
bool Holds(const List& list, std::uint32_t error) {
    return std::find(list.begin(), list.end(), error) != list.end();
}

}  // namespace

const char* ValueDetailName(ValueDetail detail) {
    switch (detail) {
    case ValueDetail::None:
        return nullptr;
    case ValueDetail::KeyMissing:
        return "key missing";
    case ValueDetail::KeyUnreadable:
        return "key unreadable";
    case ValueDetail::ValueMissing:
        return "value missing";
    case ValueDetail::WrongType:
        return "wrong type";
    case ValueDetail::TooLong:
        return "too long";
    case ValueDetail::OddByteCount:
        return "odd byte count";
    case ValueDetail::NoTerminator:
        return "no terminator";
    case ValueDetail::Unreadable:
        return "unreadable";
    case ValueDetail::Missing:
        return "missing";
    case ValueDetail::InvalidName:
        return "invalid name";
    case ValueDetail::IsAFile:
        return "is a file";
    case ValueDetail::NotAbsolute:
        return "not absolute";
    case ValueDetail::AccessDenied:
        return "access denied";
    case ValueDetail::NotReady:
        return "not ready";
    case ValueDetail::Unreachable:
        return "unreachable";
    case ValueDetail::Error:
        return "error";
    case ValueDetail::TimedOut:
        return JsonNameOf(Cause::NoAnswerInTime);
    case ValueDetail::HelperNotStarted:
        return JsonNameOf(Cause::HelperNotStarted);
    case ValueDetail::NoHelperPlace:
        return JsonNameOf(Cause::NoHelperPlace);
    }
    return "error";
}

ValueDetail FolderQueryFault(const AttributeQuery& query) {
    if (query.attributes != kInvalidFileAttributes) {
        return (query.attributes & kDirectoryAttribute) != 0 ? ValueDetail::None : ValueDetail::IsAFile;
    }
    // The system named no drive or no path: there is no such folder.
    if (Holds(kMissing, query.error)) return ValueDetail::Missing;
    // None could be there by that name (a control character in it, say):
    // what to mend is the name, not the folder.
    if (Holds(kInvalidName, query.error)) return ValueDetail::InvalidName;
    if (Holds(kAccessDenied, query.error)) return ValueDetail::AccessDenied;
    if (query.error == kErrorNotReady) return ValueDetail::NotReady;
    if (Holds(kUnreachable, query.error)) return ValueDetail::Unreachable;
    return ValueDetail::Error;
}
