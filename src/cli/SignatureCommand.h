#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

class Clock;

// quillory-sig: the signature block for one mail, from the window's settings and store, printed or
// written without the window. It never writes the store or sig.dat, and when the store cannot be read
// it falls back on the signature file as last written, so a mail never goes out unsigned because of us.
class SignatureCommand {
public:
    // How the command reads the store; each throws StoreError, naming the file, when it cannot.
    struct Store {
        std::function<std::optional<QString>()> random; // uniformly from the whole store
        std::function<std::optional<QString>()> first;  // the tagline the window starts on
    };
    enum class Action { Print, Tagline, Write };
    struct Result {
        int status = 0;   // 0 when a signature (or tagline) was printed or is in place
        QByteArray out;   // for standard output, UTF-8 with LF line ends
        QString messages; // for standard error, one line each
    };

    SignatureCommand(QString folder, const Clock& clock, Store store, QLocale locale = QLocale::system());
    Result run(Action action);

private:
    Result tagline();
    Result signature(bool write);

    QString m_folder;
    const Clock& m_clock;
    Store m_store;
    QLocale m_locale;
};
