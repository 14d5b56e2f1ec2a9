#include "formats/xml_text.h"

#include "utf16_units.h"

namespace {

// Single units XML 1.0 allows (up to U+FFFD, which U+FFFE and U+FFFF pass);
// a surrogate is allowed only as half of a pair.
bool IsXmlUnit(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    return !IsSurrogate(c) && c <= kReplacementCharacter;
}

void Escape(std::u16string& out, std::u16string_view text, bool attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(c);
            out.push_back(text[++i]);
            continue;
        }
        switch (c) {
        case u'&':
            out.append(u"&amp;");
            break;
        case u'<':
            out.append(u"&lt;");
            break;
        case u'>':  // never part of a "]]>"
            out.append(u"&gt;");
            break;
        case u'\r':
            out.append(u"&#13;");
            break;
        case u'"':
            out.append(attribute ? u"&quot;" : u"\"");
            break;
        case u'\n':
            out.append(attribute ? u"&#10;" : u"\n");
            break;
        case u'\t':
            out.append(attribute ? u"&#9;" : u"\t");
            break;
        default:
            out.push_back(IsXmlUnit(c) ? c : kReplacementCharacter);
            break;
        }
    }
}

}  // namespace

void AppendXmlContent(std::u16string& out, std::u16string_view text) { Escape(out, text, false); }

void AppendXmlAttribute(std::u16string& out, std::u16string_view text) { Escape(out, text, true); }
