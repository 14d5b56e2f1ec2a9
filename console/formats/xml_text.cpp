#include "formats/xml_text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Single units XML 1.0 allows; a surrogate is allowed only as half of a pair.
bool IsXmlUnit(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    return c < 0xD800 || (c >= 0xE000 && c <= 0xFFFD);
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
            out.push_back(IsXmlUnit(c) ? c : kReplacement);
            break;
        }
    }
}

}  // namespace

void AppendXmlContent(std::u16string& out, std::u16string_view text) { Escape(out, text, false); }

void AppendXmlAttribute(std::u16string& out, std::u16string_view text) { Escape(out, text, true); }
