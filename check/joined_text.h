// Texts joined into one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The parts joined in order: one call, in place of a chain of string
// concatenations that builds and frees a temporary at every step.
std::u16string Joined(std::initializer_list<std::u16string_view> parts);
