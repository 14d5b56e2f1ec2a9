// The Windows error codes the check tells apart, under their Windows names, so
// that code without windows.h can name them (the Win32 access checks them
// against the system headers).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidDrive = 15;
inline constexpr std::uint32_t kErrorNotReady = 21;
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorBadPathname = 161;
inline constexpr std::uint32_t kErrorMoreData = 234;

inline constexpr std::uint32_t kErrorNetworkAccessDenied = 65;
inline constexpr std::uint32_t kErrorLogonFailure = 1326;

// A share, server or network connection that could not be reached.
inline constexpr std::uint32_t kErrorRemNotList = 51;
inline constexpr std::uint32_t kErrorBadNetpath = 53;
inline constexpr std::uint32_t kErrorNetworkBusy = 54;
inline constexpr std::uint32_t kErrorDevNotExist = 55;
inline constexpr std::uint32_t kErrorBadNetResp = 58;
inline constexpr std::uint32_t kErrorUnexpNetErr = 59;
inline constexpr std::uint32_t kErrorNetnameDeleted = 64;
inline constexpr std::uint32_t kErrorBadNetName = 67;
inline constexpr std::uint32_t kErrorConnectionUnavail = 1201;
inline constexpr std::uint32_t kErrorNoNetOrBadPath = 1203;
inline constexpr std::uint32_t kErrorNoNetwork = 1222;
inline constexpr std::uint32_t kErrorConnectionRefused = 1225;
inline constexpr std::uint32_t kErrorNetworkUnreachable = 1231;
inline constexpr std::uint32_t kErrorHostUnreachable = 1232;
inline constexpr std::uint32_t kErrorConnectionAborted = 1236;
inline constexpr std::uint32_t kErrorNotConnected = 2250;
