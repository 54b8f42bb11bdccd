#include "SignatureWriter.h"

#include "base/Clock.h"
#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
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

QString SignatureWriter::dateTimeText() const {
    const QDateTime now = m_clock.now();
    const QString date = m_locale.toString(now.date(), QLocale::ShortFormat);
    const QTime time = now.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') +
           m_locale.toString(time, timeFormatWithoutZone(m_locale.timeFormat(QLocale::LongFormat)));
}

void SignatureWriter::WriteSignatureFile(const std::optional<QString>& fourthLine) {
    const QString& name = m_state.panel(1);
    QString dateTime;
    if (m_state.item("mnuDateTime").checked)
        dateTime = dateTimeText();
    QStringList lines = {QString(), name + QStringLiteral("     ") + dateTime, m_state.panel(2)};
    if (fourthLine)
        lines << *fourthLine;
    QString why;
    if (!TextFile::write(m_state.run.signaturePath, lines, &why, TextFile::LineEnd::Lf))
        throw StoreError(ErrorNo::PathFileAccess, why);
}

bool SignatureWriter::writeAndTell(const std::optional<QString>& fourthLine) {
    try {
        WriteSignatureFile(fourthLine);
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::PathFileAccess)
            throw;
        if (!m_failureTold) {
            m_failureTold = true;
            const QString path = m_state.run.signaturePath;
            m_ui.messageBox(QStringLiteral("Quillory could not write the signature file\n%1\n\n%2")
                                .arg(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(), error.detail()),
                            MsgStyle::Exclamation);
        }
        return false;
    }
    m_failureTold = false;
    return true;
}

void SignatureWriter::GenerateTagline() {
    forgetToldFailure();
    writeAndTell(m_state.run.disableFlag ? std::nullopt : m_session.currentTagline());
}

void SignatureWriter::Save() {
    FileDialogRequest request;
    request.title = QStringLiteral("Save A Signature");
    request.filter = QStringLiteral(
        "Signature (*.sig)|*.sig|Text Files (*.txt)|*.txt|Eudora (signatur.pce)|signatur.pce|All Files (*.*)|*.*");
    request.flags = 2050; // ask before overwriting; the folder must exist
    // The dialog opens on the signature file as it is now, so the user sees where it is written and
    // can point a mail program at it.
    if (!m_state.run.signaturePath.isEmpty())
        request.initialName = QDir::current().absoluteFilePath(m_state.run.signaturePath);
    const auto path = m_ui.saveFileDialog(request);
    if (!path) {
        if (TaglineStore* store = m_session.store())
            store->MoveLast();
        return;
    }
    // sig.dat keeps the path on one line; a file name with a line break would break it for good.
    if (path->contains(QLatin1Char('\r')) || path->contains(QLatin1Char('\n'))) {
        m_ui.messageBox(
            QStringLiteral("A signature file name cannot hold a line break. Choose another name than\n%1").arg(*path),
            MsgStyle::Exclamation);
        return;
    }
    m_state.run.signaturePath = *path;
    GenerateTagline();
}
