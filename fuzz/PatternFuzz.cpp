// The pattern matcher against a plain matcher over code points, on short patterns and texts. The
// input is the pattern, a zero byte, then the text.
#include "FuzzSupport.h"
#include "store/Pattern.h"

#include <cstring>
#include <vector>

namespace {

std::u32string codePoints(const std::string& utf8) {
    const QList<uint> ucs4 = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// "*" any run, "?" one code point, anything else itself; both sides already folded.
bool reference(const std::u32string& pattern, const std::u32string& text) {
    // can[i][j]: the first i pattern characters match the first j text characters.
    std::vector<std::vector<char>> can(pattern.size() + 1, std::vector<char>(text.size() + 1, 0));
    can[0][0] = 1;
    for (size_t i = 1; i <= pattern.size(); ++i) {
        const char32_t p = pattern[i - 1];
        for (size_t j = 0; j <= text.size(); ++j) {
            if (p == U'*')
                can[i][j] = can[i - 1][j] || (j > 0 && can[i][j - 1]);
            else if (j > 0)
                can[i][j] = can[i - 1][j - 1] && (p == U'?' || p == text[j - 1]);
        }
    }
    return can[pattern.size()][text.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, size);
    if (!zero)
        return 0;
    const size_t split = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
    if (split > 48 || size - split - 1 > 96)
        return 0;
    const QString pattern = QString::fromUtf8(bytes, static_cast<qsizetype>(split));
    const QString text = QString::fromUtf8(bytes + split + 1, static_cast<qsizetype>(size - split - 1));
    const std::string foldedText = foldText(text);
    const bool fast = Pattern(pattern).matches(foldedText);
    const bool plain = reference(codePoints(foldText(pattern)), codePoints(foldedText));
    FUZZ_CHECK(fast == plain, "pattern \"%s\" text \"%s\": matcher %d, reference %d", qPrintable(pattern),
               qPrintable(text), fast, plain);
    return 0;
}
