// The record-source and criterion parser on any text: it refuses with 3075 or gives a pattern that,
// quoted again, parses back to itself.
#include "FuzzSupport.h"
#include "base/StoreError.h"
#include "store/RecordSource.h"

namespace {

// Quotes a pattern as the parser expects: each apostrophe doubled inside a pair of apostrophes, so
// it's becomes 'it''s'.
QString quoted(QString pattern) {
    return QLatin1Char('\'') + pattern.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const RecordSource source = parseRecordSource(text);
        if (source.pattern) {
            // The same wording warmStore uses for a filtered source, the two spaces before WHERE
            // included.
            const QString again = QStringLiteral("SELECT * FROM Query  WHERE Tagline Like ") + quoted(*source.pattern);
            FUZZ_CHECK(parseRecordSource(again).pattern == source.pattern, "%s", qPrintable(again));
        }
    } catch (const StoreError& error) {
        // Any refusal must be Malformed; another error number fails the check, and an exception of
        // another type is not caught here and ends the run.
        FUZZ_CHECK(error.number() == ErrorNo::Malformed, "error %d", error.number());
    }
    try {
        // The criterion parser is tried on the same text on its own, whatever the source parser
        // made of it.
        const QString pattern = parseCriterion(text);
        const QString again = QStringLiteral("Tagline Like ") + quoted(pattern);
        FUZZ_CHECK(parseCriterion(again) == pattern, "%s", qPrintable(again));
    } catch (const StoreError& error) {
        FUZZ_CHECK(error.number() == ErrorNo::Malformed, "error %d", error.number());
    }
    return 0;
}
