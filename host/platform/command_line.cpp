/*
 * Turns the entry point's argv into a list of strings that hold well-formed UTF-8:
 * CollectEntrypointArguments passes each argument through ToUtf8, which copies the bytes unchanged
 * when validUtf8 accepts them and gives an empty string otherwise.
 */
#include "platform/command_line.h"

#include <cstring>

namespace host {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const unsigned char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        // Tested before the continuation bytes are read, so a sequence cut off at the end is
        // refused without reading past n.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The length test catches overlong forms: C1 81 decodes to 0x41 with len 2, below 0x80,
        // and is refused.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

std::string ToUtf8(const char* text) {
    if (!text) return {};
    const size_t n = std::strlen(text);
    if (!validUtf8(reinterpret_cast<const unsigned char*>(text), n)) return {};
    return std::string(text, n);
}

std::vector<std::string> CollectEntrypointArguments(int argc, char** argv) {
    std::vector<std::string> out;
    if (argc <= 0 || !argv) return out;
    for (int i = 1; i < argc; ++i) out.push_back(ToUtf8(argv[i]));
    return out;
}

}  // namespace host
