// UTF-8 as one 8-bit string, apart from the piecewise encoder, so that a
// program writing pieces links no 8-bit string code.
#include "report_text.h"

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    char piece[1024];
    while (!text.empty()) out.append(piece, EncodeUtf8Part(text, piece, sizeof piece));
    return out;
}
