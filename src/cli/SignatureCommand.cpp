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
#include <algorithm>

namespace {

QString line(const QString& text) {
    return text + QLatin1Char('\n');
}

// A path read from sig.dat that a signature can be written to: something, and no control character
// (none comes from the save dialog or the window's defaults; one here is a hand edit gone wrong).
bool isSignaturePath(const QString& path) {
    return !path.isEmpty() &&
           std::none_of(path.begin(), path.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

SignatureCommand::SignatureCommand(QString folder, const Clock& clock, Store store, Folder kind, QLocale locale)
    : m_folder(std::move(folder)), m_kind(kind), m_clock(clock), m_store(std::move(store)),
      m_locale(std::move(locale)) {}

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
    MainState state;
    Settings settings(state, folder);
    bool haveSettings = true;
    if (m_kind == Folder::DataFolder && !QFileInfo::exists(m_folder)) {
        // Before the window's first start: nothing of it is made here, and its defaults hold.
        settings.applyDefaults();
        haveSettings = false;
    } else if (!QDir::setCurrent(m_folder)) {
        // Settings are read by bare name: a folder that is not there must not leave another one current.
        const QFileInfo info(m_folder);
        result.status = 1;
        result.messages =
            line((!info.exists()  ? QStringLiteral("Nothing to print: there is no folder %1.")
                  : !info.isDir() ? QStringLiteral("Nothing to print: %1 is not a folder.")
                                  : QStringLiteral("Nothing to print: there is no permission to enter the folder %1."))
                     .arg(m_folder));
        return result;
    } else {
        try {
            settings.ReadSettings(false);
        } catch (const StoreError& error) {
            haveSettings = false;
            // Settings read only in part say nothing sure of the rest: the path may hold the address.
            if (error.number() != ErrorNo::FileNotFound || QFileInfo::exists(DataFiles::Settings)) {
                const QString why =
                    error.number() == ErrorNo::InputPastEnd ? QStringLiteral("it ends early")
                    : error.number() == ErrorNo::TypeMismatch
                        ? QStringLiteral("\"%1\" stands where True or False belongs").arg(error.detail())
                        : error.detail();
                result.status = 1;
                result.messages = line(QStringLiteral("The settings in %1 cannot be used (%2), so nothing is %3.")
                                           .arg(folder.filePath(DataFiles::Settings), why,
                                                write ? QStringLiteral("written") : QStringLiteral("printed")));
                return result;
            }
        }
    }
    if (!haveSettings)
        result.messages += line(QStringLiteral("There are no settings yet in %1: the window's first start makes them, "
                                               "and until then its defaults are used.")
                                    .arg(folder.filePath(DataFiles::Settings)));

    const QString& named = state.run.signaturePath;
    const bool pathUsable = isSignaturePath(named);
    const QString path = pathUsable ? QDir(m_folder).absoluteFilePath(named) : QString();
    if (write && !pathUsable) {
        result.status = 1;
        result.messages += line(QStringLiteral("%1 names no file a signature can be written to (\"%2\"), so nothing "
                                               "is written.")
                                    .arg(folder.filePath(DataFiles::Settings), named));
        return result;
    }
    // The signature file as last written, read only when it is needed, and only a regular file: a pipe
    // would wait for a writer, a device never end.
    std::optional<std::optional<QByteArray>> lastRead;
    const auto lastWritten = [&]() -> const std::optional<QByteArray>& {
        if (!lastRead) {
            lastRead.emplace();
            const TextFile::ReadResult file = pathUsable ? TextFile::read(path) : TextFile::ReadResult{};
            if (file.ok)
                *lastRead = TextFile::encode(file.lines, TextFile::LineEnd::Lf);
            else if (file.exists)
                result.messages +=
                    line(QStringLiteral("The signature file %1 cannot be read: %2").arg(path, file.error));
        }
        return *lastRead;
    };
    const auto useLastWritten = [&] {
        if (!write)
            result.out = *lastWritten();
        return result;
    };

    // Static and Disable belong to the window, which wrote the file as it should stay.
    const bool isStatic = state.run.modeText == Text::StaticMode;
    const bool isDisabled = state.run.modeText == Text::DisableMode;
    if ((isStatic || isDisabled) && lastWritten())
        return useLastWritten();
    std::optional<QString> tagline;
    if (!isDisabled) {
        try {
            tagline = isStatic ? m_store.first() : m_store.random();
        } catch (const StoreError& error) {
            result.messages += line(error.text());
            if (lastWritten()) {
                result.messages += line(QStringLiteral("The signature file is given as last written."));
                return useLastWritten();
            }
        }
    }
    // Without settings a block is worth printing only for its tagline; none is written.
    if (!haveSettings && (write || !tagline)) {
        result.status = 1;
        result.messages +=
            line(write ? QStringLiteral("Nothing is written before the window has made its settings.")
                       : QStringLiteral("Nothing to print: no tagline and no signature file %1.").arg(path));
        return result;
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
