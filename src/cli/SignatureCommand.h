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

    // Given: a folder the user named, which must be there. DataFolder: the window's data folder, which
    // its first start makes; until then the command follows the default settings, as the window will.
    enum class Folder { Given, DataFolder };

    SignatureCommand(QString folder, const Clock& clock, Store store, Folder kind = Folder::Given,
                     QLocale locale = QLocale::system());
    Result run(Action action);

private:
    Result tagline();
    Result signature(bool write);

    QString m_folder;
    Folder m_kind;
    const Clock& m_clock;
    Store m_store;
    QLocale m_locale;
};
