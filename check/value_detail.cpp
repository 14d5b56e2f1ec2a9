#include "value_detail.h"

#include "cause_words.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kMissing = {kErrorFileNotFound, kErrorPathNotFound, kErrorInvalidDrive, kErrorInvalidName,
                                 kErrorBadPathname};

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
        return kWordsOf<Cause::NoAnswerInTime>.json.data();
    case ValueDetail::HelperNotStarted:
        return kWordsOf<Cause::HelperNotStarted>.json.data();
    case ValueDetail::NoHelperPlace:
        return kWordsOf<Cause::NoHelperPlace>.json.data();
    }
    return "error";
}

ValueDetail FolderQueryFault(const AttributeQuery& query) {
    if (query.attributes != kInvalidFileAttributes) {
        return (query.attributes & kDirectoryAttribute) != 0 ? ValueDetail::None : ValueDetail::IsAFile;
    }
    // The system named no drive, no path or no valid name: there is no such
    // folder, and none could be there by that name.
    if (Holds(kMissing, query.error)) return ValueDetail::Missing;
    if (Holds(kAccessDenied, query.error)) return ValueDetail::AccessDenied;
    if (query.error == kErrorNotReady) return ValueDetail::NotReady;
    if (Holds(kUnreachable, query.error)) return ValueDetail::Unreachable;
    return ValueDetail::Error;
}
