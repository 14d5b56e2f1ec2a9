// language: the user's default UI language, and the three-letter
// abbreviation Windows gives it, which names a language library
// (TalliskENU.dll).
#include "commands.h"
#include "json.h"

namespace driver {

std::string Language(const Options&, const Arguments&) {
    const LANGID language = GetUserDefaultUILanguage();
    wchar_t abbreviation[16] = {};
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviation, 16) == 0) {
        throw DriverError(L"no abbreviation for language " + std::to_wstring(language));
    }
    return JsonObject().Number("language", language).Text("abbreviation", abbreviation).str();
}

}  // namespace driver
