#include "Settings.h"

#include "DataFiles.h"
#include "MainState.h"
#include "StoreError.h"
#include "TextFile.h"

#include <algorithm>

namespace {

const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

// Index of the delay line among the value lines.
constexpr qsizetype DelayLine = 8;

QString flag(bool on) {
    return on ? True : False;
}

// The program only writes "True" and "False"; a hand-edited file may differ in letter case.
bool readFlag(const QString& line) {
    if (line.compare(True, Qt::CaseInsensitive) == 0)
        return true;
    if (line.compare(False, Qt::CaseInsensitive) == 0)
        return false;
    throw StoreError(ErrorNo::TypeMismatch, line);
}

QString signaturePathToWrite(const RunState& run) {
    return run.signaturePath.isEmpty() ? QStringLiteral("Signature.SIG") : run.signaturePath;
}

// The flags are tested Random, Static, Disable, a later match replacing an earlier one.
QString modeToWrite(const RunState& run) {
    return run.disableFlag  ? Text::DisableMode
           : run.staticFlag ? Text::StaticMode
           : run.randomFlag ? Text::RandomMode
                            : run.modeText;
}

} // namespace

QStringList Settings::defaultLines() const {
    return {QStringLiteral("Your Name"),
            QStringLiteral("Your E-mail Address"),
            QStringLiteral("SIGNATURE.SIG"),
            numberForm(1),
            Text::StaticMode,
            False,
            False,
            False,
            numberForm(1),
            m_state.window.lblElapsed};
}

void Settings::WriteDefaultSettings() {
    QString why;
    if (!TextFile::write(DataFiles::Settings, defaultLines(), &why))
        throw StoreError(ErrorNo::PathFileAccess, why);
}

void Settings::applyDefaults() {
    const QStringList lines = defaultLines();
    int index = 0;
    applyLines([&]() -> const QString& { return lines[index++]; });
}

void Settings::ReadSettings(bool createIfMissing) {
    TextFile::ReadResult file = TextFile::read(DataFiles::Settings);
    if (!file.exists && !createIfMissing) {
        applyDefaults();
        throw StoreError(ErrorNo::FileNotFound, m_appFolder.filePath(DataFiles::Settings));
    }
    if (!file.exists) {
        try {
            WriteDefaultSettings();
        } catch (const StoreError&) {
            // A folder that cannot be written: the program runs on the defaults, and the caller tells why.
            applyDefaults();
            throw;
        }
        file = TextFile::read(DataFiles::Settings);
    }
    // A file that is there but cannot be read (or is no settings file at all) is 53, unlike a bad line.
    m_fileUnread = !file.ok;
    if (!file.ok) {
        applyDefaults();
        throw StoreError(ErrorNo::FileNotFound, file.error);
    }

    // Each line takes effect as soon as it is read, so a file that stops early keeps what came before.
    m_unread.clear();
    int index = 0;
    auto next = [&]() -> const QString& {
        if (index >= file.lines.size())
            throw StoreError(ErrorNo::InputPastEnd);
        return file.lines[index++];
    };
    try {
        applyLines(next);
    } catch (const StoreError&) {
        const QStringList now = valueLines();
        for (qsizetype i = index; i < std::min<qsizetype>(file.lines.size(), now.size()); ++i)
            m_unread.push_back({i, file.lines[i], now[i]});
        throw;
    }
}

void Settings::applyLines(const std::function<const QString&()>& next) {
    RunState& run = m_state.run;
    WindowState& window = m_state.window;
    const QString& name = next();
    window.panel[1] = name.isEmpty() ? QStringLiteral("Name not chosen ") : name;
    const QString& email = next();
    window.panel[2] = email.isEmpty() ? QStringLiteral("E-mail address not chosen ") : email;
    run.signaturePath = next();
    run.countText = next();
    run.count.reset();
    window.panel[3] = Text::totalText(run.countText);
    run.modeText = next();

    const bool network = readFlag(next());
    m_state.item("mnuNetwork").checked = network;
    if (network) {
        m_state.button("Refresh").visible = true;
        m_state.button("Refresh").pressed = false;
        m_state.item("mnuRefreshTaglines").enabled = true;
    }
    const bool minimize = readFlag(next());
    m_state.item("mnuMinimize").checked = minimize;
    if (minimize)
        window.minimized = true;
    if (readFlag(next()))
        m_state.item("mnuDateTime").checked = true;

    run.delayValue = next();
    window.delayBoxText = run.delayValue;
    window.lblDelayMe = run.delayValue;
    window.lblElapsed = next();
}

QStringList Settings::valueLines() const {
    const RunState& run = m_state.run;
    const auto checked = [this](const char* item) { return flag(m_state.window.menu.at(item).checked); };
    return {m_state.panel(1),       m_state.panel(2),
            run.signaturePath,      run.count ? numberForm(*run.count) : run.countText,
            run.modeText,           checked("mnuNetwork"),
            checked("mnuMinimize"), checked("mnuDateTime"),
            run.delayValue,         m_state.window.lblElapsed};
}

QStringList Settings::fileLines() const {
    QStringList lines = valueLines();
    lines[2] = signaturePathToWrite(m_state.run);
    lines[4] = modeToWrite(m_state.run);
    // A line the last reading never reached goes back as it was, unless the program has set that value
    // since. The delay box's own text is no choice: the box only hands it on when it takes the focus.
    const QString untouchedDelayBox = WindowState().delayBoxText;
    for (const Unread& unread : m_unread) {
        const QString& now = lines[unread.index];
        if (now == unread.stateThen || (unread.index == DelayLine && now == untouchedDelayBox))
            lines[unread.index] = unread.line;
    }
    lines << QStringLiteral(" ") + QString(44, QLatin1Char('-'))
          << QStringLiteral("Do not change the order of the above lines.")
          << QStringLiteral("The program requires this specific order.");
    // A line break inside a value would move every later value one line down at the next start.
    for (QString& line : lines)
        line = TextFile::oneLine(line);
    return lines;
}

bool Settings::networkOn(const AppFolder& folder) {
    const TextFile::ReadResult file = TextFile::read(folder.filePath(DataFiles::Settings));
    return file.ok && file.lines.size() > 5 && file.lines[5] == QLatin1String("True");
}

void Settings::WriteSettings() {
    if (m_fileUnread)
        return;
    m_appFolder.makeCurrent();
    RunState& run = m_state.run;
    run.signaturePath = signaturePathToWrite(run);
    run.modeText = modeToWrite(run);
    const QStringList lines = fileLines();
    // A write that failed is not tried again until a value changes: each change is told once.
    m_written = lines;
    QString why;
    if (!TextFile::write(DataFiles::Settings, lines, &why))
        throw StoreError(ErrorNo::PathFileAccess, why);
}
