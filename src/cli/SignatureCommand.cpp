#include "SignatureCommand.h"

#include "base/AppFolder.h"
#include "base/Clock.h"
#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/Settings.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "signature/SignatureBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString line(const QString& text) {
    return text + QLatin1Char('\n');
}

// The signature file as last written, if there is one to read.
std::optional<QByteArray> lastWritten(const QString& path) {
    QFile file(path);
    if (file.size() > TextFile::LargestDataFile || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

SignatureCommand::SignatureCommand(QString folder, const Clock& clock, Store store, QLocale locale)
    : m_folder(std::move(folder)), m_clock(clock), m_store(std::move(store)), m_locale(std::move(locale)) {}

SignatureCommand::Result SignatureCommand::run(Action action) {
    switch (action) {
    case Action::Tagline:
        return tagline();
    case Action::Print:
        return signature(false);
    case Action::Write:
        return signature(true);
    }
    return {};
}

SignatureCommand::Result SignatureCommand::tagline() {
    Result result;
    try {
        if (const std::optional<QString> text = m_store.random()) {
            result.out = TextFile::encode({*text}, TextFile::LineEnd::Lf);
            return result;
        }
        result.messages = line(QStringLiteral("The tagline database holds no tagline."));
    } catch (const StoreError& error) {
        result.messages = line(error.text());
    }
    result.status = 1;
    return result;
}

SignatureCommand::Result SignatureCommand::signature(bool write) {
    Result result;
    const AppFolder folder(m_folder);
    // Settings are read by bare name: a folder that is not there must not leave another one current.
    if (!QDir::setCurrent(m_folder)) {
        const QFileInfo info(m_folder);
        result.status = 1;
        result.messages =
            line((!info.exists()  ? QStringLiteral("Nothing to print: there is no folder %1.")
                  : !info.isDir() ? QStringLiteral("Nothing to print: %1 is not a folder.")
                                  : QStringLiteral("Nothing to print: there is no permission to enter the folder %1."))
                     .arg(m_folder));
        return result;
    }
    MainState state;
    Settings settings(state, folder);
    bool haveSettings = true;
    try {
        settings.ReadSettings(false);
    } catch (const StoreError& error) {
        // A line it cannot read keeps the lines before it, as in the window; no file is no settings.
        if (error.number() == ErrorNo::FileNotFound) {
            haveSettings = false;
            result.messages += line(QStringLiteral("No settings could be read: %1").arg(error.detail()));
        }
    }
    const QString path = QDir(m_folder).absoluteFilePath(state.run.signaturePath);
    const std::optional<QByteArray> before = lastWritten(path);
    const auto useLastWritten = [&] {
        if (!write)
            result.out = *before;
        return result;
    };
    if (!haveSettings) {
        if (before)
            return useLastWritten();
        result.status = 1;
        result.messages += line(QStringLiteral("Nothing to print: no signature file %1 either.").arg(path));
        return result;
    }

    // Static and Disable belong to the window, which wrote the file as it should stay.
    const bool isStatic = state.run.modeText == Text::StaticMode;
    const bool isDisabled = state.run.modeText == Text::DisableMode;
    if ((isStatic || isDisabled) && before)
        return useLastWritten();
    std::optional<QString> tagline;
    if (!isDisabled) {
        try {
            tagline = isStatic ? m_store.first() : m_store.random();
        } catch (const StoreError& error) {
            result.messages += line(error.text());
            if (before) {
                result.messages += line(QStringLiteral("The signature file is given as last written."));
                return useLastWritten();
            }
        }
    }
    const QString dateTime =
        state.item("mnuDateTime").checked ? SignatureBlock::dateTimeText(m_clock.now(), m_locale) : QString();
    const QStringList lines = SignatureBlock::lines(state.panel(1), state.panel(2), dateTime, tagline);
    if (!write) {
        result.out = TextFile::encode(lines, TextFile::LineEnd::Lf);
        return result;
    }
    QString why;
    if (!TextFile::write(path, lines, &why, TextFile::LineEnd::Lf)) {
        result.status = 1;
        result.messages += line(QStringLiteral("The signature file %1 could not be written: %2").arg(path, why));
    }
    return result;
}
