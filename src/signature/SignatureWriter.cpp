/*
 * Writes the signature file from two panels, an optional date and time, and an optional fourth
 * line, and runs the two commands that lead to that write. WriteSignatureFile builds the lines
 * through SignatureBlock and throws on a failed write. writeAndTell catches only the file-access
 * error, shows one message for a run of failures, and returns whether the file was written.
 * GenerateTagline and Save both go through writeAndTell after clearing m_failureTold, the state
 * shared between calls, so a command the user chose always reports its failure.
 */
#include "SignatureWriter.h"

#include "SignatureBlock.h"

#include "base/Clock.h"
#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString SignatureWriter::dateTimeText() const {
    return SignatureBlock::dateTimeText(m_clock.now(), m_locale);
}

void SignatureWriter::WriteSignatureFile(const std::optional<QString>& fourthLine) {
    // The date and time go in only while the mnuDateTime menu item is checked; otherwise an empty
    // string is passed.
    const QString dateTime = m_state.item("mnuDateTime").checked ? dateTimeText() : QString();
    const QStringList lines = SignatureBlock::lines(m_state.panel(1), m_state.panel(2), dateTime, fourthLine);
    QString why;
    // The reason TextFile leaves in why becomes the error's detail, which writeAndTell shows to
    // the user.
    if (!TextFile::write(m_state.run.signaturePath, lines, &why, TextFile::LineEnd::Lf))
        throw StoreError(ErrorNo::PathFileAccess, why);
}

bool SignatureWriter::writeAndTell(const std::optional<QString>& fourthLine) {
    try {
        WriteSignatureFile(fourthLine);
    } catch (const StoreError& error) {
        // Any other error number passes on unchanged to the caller.
        if (error.number() != ErrorNo::PathFileAccess)
            throw;
        if (!m_failureTold) {
            m_failureTold = true;
            const QString path = m_state.run.signaturePath;
            // An empty path gets advice to choose a name instead of a path, since there is no file
            // to name.
            m_ui.messageBox(path.isEmpty() ? QStringLiteral("Quillory could not write the signature file: no file name "
                                                            "is set for it. Choose one with Save Signature As.")
                                           : QStringLiteral("Quillory could not write the signature file\n%1\n\n%2")
                                                 .arg(QFileInfo(path).absoluteFilePath(), error.detail()),
                            MsgStyle::Exclamation);
        }
        return false;
    }
    // A success re-arms the message, so the next failure is shown again.
    m_failureTold = false;
    return true;
}

void SignatureWriter::GenerateTagline() {
    forgetToldFailure();
    // With disableFlag set, nullopt is passed and the file has no fourth line.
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
    // A cancelled dialog writes nothing and keeps the old path; the session's store, if one is
    // open, is moved to its last record.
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
    // The new path is set first because GenerateTagline writes to it at once and reports any
    // failure.
    m_state.run.signaturePath = *path;
    GenerateTagline();
}
