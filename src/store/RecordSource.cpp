/*
 * Parses the store's two record source forms and a FindFirst criterion into a pattern, without
 * passing any of the text on as SQL. A Scanner walks one string from its start and skips
 * whitespace before each token. Its word method matches a keyword in any letter case, and quoted
 * reads a single-quoted literal. The criterion function accepts "Tagline Like '<pattern>'" only
 * when nothing follows it, and both public functions throw StoreError Malformed when no form fits.
 */
#include "RecordSource.h"

#include "base/StoreError.h"

namespace {

class Scanner {
public:
    // The scanner keeps only a reference, so the text must outlive it.
    explicit Scanner(const QString& text) : m_text(text) {}

    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool atEnd() {
        skipSpace();
        return m_pos == m_text.size();
    }
    // A keyword, without regard to case, that is not the start of a longer word.
    bool word(QStringView expected) {
        skipSpace();
        const QStringView rest = QStringView(m_text).mid(m_pos);
        if (!rest.startsWith(expected, Qt::CaseInsensitive))
            return false;
        const qsizetype after = m_pos + expected.size();
        // Only a keyword that ends in a letter or digit needs a word boundary, so "*" may touch
        // what follows and "SELECT *FROM" still scans.
        if (after < m_text.size() && (m_text[after].isLetterOrNumber() || m_text[after] == QLatin1Char('_')) &&
            expected.back().isLetterOrNumber())
            return false;
        m_pos = after;
        return true;
    }
    std::optional<QString> quoted() {
        skipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char('\''))
            return std::nullopt;
        QString value;
        for (qsizetype i = m_pos + 1; i < m_text.size(); ++i) {
            if (m_text[i] != QLatin1Char('\'')) {
                value += m_text[i];
                continue;
            }
            // Two apostrophes in a row give one, so 'it''s' yields it's.
            if (i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('\'')) {
                value += QLatin1Char('\'');
                ++i;
                continue;
            }
            m_pos = i + 1;
            return value;
        }
        // With no closing quote the position is left unchanged.
        return std::nullopt;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

std::optional<QString> criterion(Scanner& scanner) {
    if (!scanner.word(u"Tagline") || !scanner.word(u"Like"))
        return std::nullopt;
    auto pattern = scanner.quoted();
    if (!pattern || !scanner.atEnd())
        return std::nullopt;
    return pattern;
}

} // namespace

RecordSource parseRecordSource(const QString& text) {
    Scanner scanner(text);
    if (scanner.word(u"Query") && scanner.atEnd())
        return {};
    // A fresh scanner is used because the first one may already have consumed "Query" before
    // failing on what follows it.
    Scanner select(text);
    if (select.word(u"SELECT") && select.word(u"*") && select.word(u"FROM") && select.word(u"Query") &&
        select.word(u"WHERE"))
        if (auto pattern = criterion(select))
            return {*pattern};
    throw StoreError(ErrorNo::Malformed, text);
}

QString parseCriterion(const QString& text) {
    Scanner scanner(text);
    if (auto pattern = criterion(scanner))
        return *pattern;
    throw StoreError(ErrorNo::Malformed, text);
}
