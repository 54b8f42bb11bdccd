#include "SignatureBlock.h"

#include <QRegularExpression>

namespace {

// The locale's long time form without its time-zone field: the zone letters go with the brackets and
// spaces around them, and a day period our Qt cannot format ("B") becomes the AM/PM marker. Quoted
// literals are kept as they are.
QString timeFormatWithoutZone(const QString& format) {
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            out += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = i;
        while (run < format.size() && format[run] == c)
            ++run;
        if (c == QLatin1Char('B') || c == QLatin1Char('b'))
            out += QStringLiteral("AP");
        else if (c != QLatin1Char('t'))
            out += format.mid(i, run - i);
        i = run;
    }
    static const QRegularExpression emptyBrackets(QStringLiteral("[\\(\\[（［]\\s*[\\)\\]）］]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    out.remove(emptyBrackets);
    return out.replace(spaces, QStringLiteral(" ")).trimmed();
}

} // namespace

QStringList SignatureBlock::lines(const QString& name, const QString& address, const QString& dateTime,
                                  const std::optional<QString>& fourthLine) {
    QStringList lines = {QString(), name + QStringLiteral("     ") + dateTime, address};
    if (fourthLine)
        lines << *fourthLine;
    return lines;
}

QString SignatureBlock::dateTimeText(const QDateTime& now, const QLocale& locale) {
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QTime time = now.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') +
           locale.toString(time, timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}
