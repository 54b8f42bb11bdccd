#include "QtDialogs.h"

#include "Look.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Every text a box shows may hold a name, a path or a tagline: it is shown as it is, never as markup.
void styleMessageBox(QMessageBox& box, const QString& prompt, int style, const QString& title) {
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Quillory") : title);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    const int icon = style & 0xF0;
    box.setIcon(icon == 16   ? QMessageBox::Critical
                : icon == 48 ? QMessageBox::Warning
                : icon == 64 ? QMessageBox::Information
                             : QMessageBox::NoIcon);
    if ((style & 0x0F) == 1) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton((style & 0x100) ? QMessageBox::Cancel : QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
}

// Turns "desc|pattern|desc|pattern" into Qt's "desc (pattern);;..." form.
QString qtFilter(const QString& filter) {
    static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPattern);
        QString pattern = parts[i + 1];
        // On Linux "*.*" would hide every file without a dot in its name.
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return entries.join(QStringLiteral(";;"));
}

// A save dialog that, when asked to, refuses a file in a folder that does not exist, and stays open
// for another choice.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool folderMustExist = false;

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (folderMustExist && !chosen.isEmpty()) {
            const QFileInfo file(chosen.constFirst());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                QMessageBox box(this);
                styleMessageBox(box,
                                QStringLiteral("%1\nThe folder %2 does not exist. Choose a folder that exists.")
                                    .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                                MsgStyle::Exclamation, windowTitle());
                box.exec();
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QWidget* QtDialogs::parent() const {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* main = m_around.mainWindow();
    return main && main->isVisible() ? main : nullptr;
}

int QtDialogs::runModal(QDialog& dialog) {
    const bool handBack = m_around.opening();
    // On the screen's middle by the frame, as every window of ours, rather than Qt's guess over its parent.
    dialog.adjustSize();
    centreOnScreen(&dialog);
    ++m_modalDepth;
    const int result = dialog.exec();
    if (--m_modalDepth == 0 && m_closeWaiting) {
        // A closing asked for while the box was open: now that it has returned, and once the command
        // that opened it has run to its end.
        m_closeWaiting = false;
        m_around.closeMain();
    }
    m_around.returned(handBack);
    return result;
}

bool QtDialogs::mayCloseMain() {
    if (m_modalDepth == 0)
        return true;
    m_closeWaiting = true;
    return false;
}

int QtDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(parent());
    styleMessageBox(box, prompt, style, title);
    return runModal(box) == QMessageBox::Ok ? MsgStyle::AnswerOk : MsgStyle::AnswerCancel;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dialog(parent());
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Quillory") : title);
    dialog.setLabelText(prompt);
    // A long prompt wraps, so the box fits the screen at any scale.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    dialog.setTextValue(defaultText);
    // Wide enough for the window manager to show the whole title beside the icon and the buttons.
    // The dialog sizes itself to its contents, so the room goes to the text field.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + 100);
    return runModal(dialog) == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDialogs::fileDialog(const FileDialogRequest& request, bool save) {
    FileDialog dialog(parent(), request.title, QDir::currentPath(), qtFilter(request.filter));
    dialog.setObjectName(save ? QStringLiteral("saveDialog") : QStringLiteral("openDialog"));
    // Our own dialog, so that a refused path keeps it open.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !(request.flags & 0x2))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.folderMustExist = save && (request.flags & 0x800);
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
