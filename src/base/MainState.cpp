/*
 * Carries out the state changes shared by several events, and the number form that sig.dat uses
 * for the count line.
 */
#include "MainState.h"

void MainState::taglineTakesFocus() {
    window.taglineFocused = true;
    takeDelayBoxText();
}

void MainState::takeDelayBoxText() {
    run.delayValue = window.delayBoxText;
    window.delayBoxVisible = false;
}

// AllTags and mnuAllTaglines are both in the layout tables, so at() finds them.
void MainState::searchEnded() {
    button(QStringLiteral("AllTags")).visible = false;
    button(QStringLiteral("AllTags")).pressed = false;
    item(QStringLiteral("mnuAllTaglines")).enabled = false;
    window.panel4Visible = false;
}

QString Text::totalText(const QString& count) {
    return TotalPrefix + count + QLatin1Char(' ');
}

// The sign place holds a space or a minus: 12 gives " 12 " and -3 gives "-3 ".
QString numberForm(long long value) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(value < 0 ? -value : value) +
           QLatin1Char(' ');
}

// Trimming, then one optional sign, then digits: "  -7x" keeps "-7" and gives -7. A word, or a
// sign alone, leaves nothing that toLongLong can read, which gives 0.
long long leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toLongLong();
}
