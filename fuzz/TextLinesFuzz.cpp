// The line reader of every data file, with its Windows-1252 fallback: whatever the bytes, the lines
// hold no line break, no other C0 control character and no lone surrogate, and writing them reads back
// the same lines.
#include "FuzzSupport.h"
#include "base/TextFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = TextFile::parse(bytes);
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line break in a line");
        for (qsizetype i = 0; i < line.size(); ++i) {
            FUZZ_CHECK(line[i].unicode() >= 0x20, "control character %d at %lld", line[i].unicode(),
                       static_cast<long long>(i));
            const bool pair = i + 1 < line.size() && line[i].isHighSurrogate() && line[i + 1].isLowSurrogate();
            FUZZ_CHECK(pair || !line[i].isSurrogate(), "a lone surrogate at %lld", static_cast<long long>(i));
            i += pair ? 1 : 0;
        }
    }
    for (TextFile::LineEnd end : {TextFile::LineEnd::CrLf, TextFile::LineEnd::Lf}) {
        const QStringList back = TextFile::parse(TextFile::encode(lines, end));
        FUZZ_CHECK(back == lines, "%lld lines written, %lld read back", static_cast<long long>(lines.size()),
                   static_cast<long long>(back.size()));
    }
    return 0;
}
