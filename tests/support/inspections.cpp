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

ReleaseInspection SoundRelease() {
    return Release(u"7.2", 240,
                   {Ok(u"APRSYS240_ENGXEQ"), Ok(u"APRSYS240_ENG"), Ok(u"APRSYS240_GUI"), Ok(u"ASPENPLUS240_GUIFORMS")});
}

ReleaseInspection BrokenRelease() {
    return Release(u"8.4", 300, {Ok(u"APRSYS300_ENGXEQ"), Missing(u"APRSYS300_ENG"), Ok(u"APRSYS300_GUI"),
                                 Ok(u"ASPENPLUS300_GUIFORMS")});
}

ReleaseInspection SlowRelease(std::uint32_t waitedSeconds) {
    return Release(u"8.6", 320, {Ok(u"APRSYS320_ENGXEQ"), Ok(u"APRSYS320_ENG"),
                                 Unanswered(u"APRSYS320_GUI", u"\\\\srv\\aspen\\GUI", waitedSeconds),
                                 Ok(u"ASPENPLUS320_GUIFORMS")});
}
