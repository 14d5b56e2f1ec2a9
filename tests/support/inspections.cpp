#include "inspections.h"

#include "release_catalogue.h"
#include "system_access.h"

ValueInspection Value(std::u16string name, ValueState state, std::u16string path, ValueDetail detail,
                      std::uint32_t type, std::optional<std::uint32_t> error) {
    return {std::move(name), state, std::move(path), detail, type, error};
}

ValueInspection Ok(std::u16string name) {
    return Value(std::move(name), ValueState::Ok, u"C:\\A", ValueDetail::None, kTypeString);
}

ValueInspection Missing(std::u16string name) {
    return Value(std::move(name), ValueState::NotADirectory, u"D:\\gone", ValueDetail::Missing, kTypeString, 3);
}

ValueInspection Unanswered(std::u16string name, std::u16string path, std::uint32_t waitedSeconds) {
    ValueInspection value =
        Value(std::move(name), ValueState::NotChecked, std::move(path), ValueDetail::TimedOut, kTypeString);
    value.waitedSeconds = waitedSeconds;
    return value;
}

ValueInspection NotAsked(std::u16string name) {
    return Value(std::move(name), ValueState::NotChecked, u"C:\\B", ValueDetail::HelperNotStarted, kTypeString, 1450);
}

ReleaseInspection Release(std::u16string label, std::int32_t code, std::vector<ValueInspection> values,
                          bool keyOpened) {
    return {std::move(label), code, KeyPathFor(code), keyOpened, std::move(values)};
}
