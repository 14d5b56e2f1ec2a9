// Division of a 64-bit number by a small one in 32-bit steps.
//
// On the 32-bit builds, 64-bit division calls a helper of the compiler's
// runtime; doing it sixteen bits at a time keeps that helper out of both
// executables. Measured on the 32-bit release builds, plain 64-bit division
// in its two users (decimal text, and the milliseconds since the process
// started) costs 416 bytes of code in tallisk-check.exe and a 512-byte block
// in Tallisk.exe.
#pragma once

#include <cstdint>

// Divides value by divisor in place and gives the remainder.
inline std::uint32_t DivideInPlace(std::uint64_t& value, std::uint16_t divisor) {
    std::uint32_t remainder = 0;
    std::uint64_t quotient = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        const std::uint32_t part = (remainder << 16) | static_cast<std::uint32_t>((value >> shift) & 0xFFFF);
        quotient |= static_cast<std::uint64_t>(part / divisor) << shift;
        remainder = part % divisor;
    }
    value = quotient;
    return remainder;
}
