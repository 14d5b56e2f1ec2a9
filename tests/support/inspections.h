// Inspections made by hand, as InspectRelease would record them, for the
// writers and the verdict to work on without a machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "release_check.h"

// Any value, field by field; the defaults are those of a value not read.
ValueInspection Value(std::u16string name, ValueState state, std::u16string path,
                      ValueDetail detail = ValueDetail::None, std::uint32_t type = 0,
                      std::optional<std::uint32_t> error = std::nullopt);

// The values the verdict tells apart, each read as REG_SZ:
// one naming a folder that is there (C:\A);
ValueInspection Ok(std::u16string name);
// one naming a folder that is gone (D:\gone, ERROR_PATH_NOT_FOUND);
ValueInspection Missing(std::u16string name);
// one whose folder gave no answer within waitedSeconds;
ValueInspection Unanswered(std::u16string name, std::u16string path, std::uint32_t waitedSeconds);
// one whose folder was never asked about, the helper having failed to start
// (C:\B, ERROR_NO_SYSTEM_RESOURCES).
ValueInspection NotAsked(std::u16string name);

// Release code's inspection with these values, its key path the catalogue's.
ReleaseInspection Release(std::u16string label, std::int32_t code, std::vector<ValueInspection> values,
                          bool keyOpened = true);

// Three releases the verdict tells apart: 7.2 sound; 8.4 with its engine
// folder gone; 8.6 with its GUI folder on \\srv\aspen, which gave no answer
// within waitedSeconds.
ReleaseInspection SoundRelease();
ReleaseInspection BrokenRelease();
ReleaseInspection SlowRelease(std::uint32_t waitedSeconds);
