/*
 * Builds and writes the signature file. dateTimeText gives the clock's short date and long time,
 * and WriteSignatureFile writes a blank line, the name with that date, the address and an optional
 * tagline, with LF line ends. GenerateTagline and Save call it, and Save asks for the target path
 * first.
 */
#include "shell/Program.h"
#include "shell/TextFile.h"
#include "store/StoreError.h"

#include <QLocale>
#include <QRegularExpression>

QString Program::dateTimeText() const {
    const QDateTime now = m_clock.now();
    const QLocale locale = QLocale::system();
    QString text = locale.toString(now.date(), QLocale::ShortFormat);
    // Exactly at midnight only the short date is returned, with no time part.
    if (now.time() == QTime(0, 0))
        return text;
    // The long time form without the zone name, as a general date shows it.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone letters and the space before them, so "h:mm:ss t" becomes "h:mm:ss".
    format.remove(zone);
    return text + QLatin1Char(' ') + locale.toString(now.time(), format.trimmed());
}

void Program::WriteSignatureFile(const std::optional<QString>& fourthLine) {
    QString name = m_state.panel(1);
    QString dateTime;
    if (m_state.item("mnuDateTime").checked)
        dateTime = dateTimeText();
    QStringList lines = {QString(), name + QStringLiteral("     ") + dateTime, m_state.panel(2)};
    if (fourthLine)
        lines << *fourthLine;
    QString why;
    // TextFile's reason travels in the thrown PathFileAccess error.
    if (!TextFile::write(m_state.run.signaturePath, lines, &why, TextFile::LineEnd::Lf))
        throw StoreError(ErrorNo::PathFileAccess, why);
}

void Program::GenerateTagline() {
    // When tagline output is disabled, only the first three lines are written.
    WriteSignatureFile(m_state.run.disableFlag ? std::nullopt : currentTagline());
}

void Program::Save() {
    FileDialogRequest request;
    request.title = QStringLiteral("Save A Signature");
    request.filter = QStringLiteral(
        "Signature (*.sig)|*.sig|Text Files (*.txt)|*.txt|Eudora (signatur.pce)|signatur.pce|All Files (*.*)|*.*");
    request.flags = 2050; // ask before overwriting; the folder must exist
    const auto path = m_ui.saveFileDialog(request);
    // On cancel the signature path stays unchanged and nothing is written; the store just moves to
    // its last record.
    if (!path) {
        if (m_store)
            m_store->MoveLast();
        return;
    }
    m_state.run.signaturePath = *path;
    GenerateTagline();
}
