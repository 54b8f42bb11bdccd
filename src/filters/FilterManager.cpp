#include "FilterManager.h"

#include "FilterFile.h"
#include "base/DataFiles.h"
#include "base/TextFile.h"
#include "base/UiPort.h"

const ListConfig& filtersConfig() {
    static const ListConfig config{Window::Filters,
                                   QStringLiteral("frmFilters"),
                                   QStringLiteral("Quillory Filter Manager"),
                                   QStringLiteral("txtFilter"),
                                   QStringLiteral("Enter a Filter here"),
                                   QStringLiteral("lstFilter"),
                                   DataFiles::Filters,
                                   0,
                                   QString(),
                                   QStringLiteral("The filter list")};
    return config;
}

FilterManager::FilterManager(MainState& state, UiPort& ui, const AppFolder& folder, std::function<void()> beforeOpen)
    : m_ui(ui), m_folder(folder), m_window(filtersConfig(), state, ui, folder.path(), std::move(beforeOpen)) {}

void FilterManager::AddFilter() {
    // A filter is one line of filters.dat: a pasted line break would make two filters of it.
    const QString answer = TextFile::oneLine(
        m_ui.inputBox(QStringLiteral("Enter the Filter you wish to add."), QStringLiteral("Add a Filter")));
    if (answer.isEmpty())
        return;
    m_folder.makeCurrent();
    auto tell = [&](const QString& why) {
        m_ui.messageBox(QStringLiteral("The filter \"%1\" was not added to %2: %3")
                            .arg(answer, QDir::toNativeSeparators(m_folder.filePath(DataFiles::Filters)), why),
                        MsgStyle::Exclamation, QStringLiteral("Add a Filter"));
    };
    FilterFile::Lines file = FilterFile::read(m_folder);
    if (file.exists && !file.ok)
        return tell(file.error);
    // The new filter goes last and the whole file is replaced at once, so no crash can leave it
    // half written.
    file.lines << answer;
    m_ui.yield();
    QString why;
    if (!FilterFile::write(m_folder, FilterFile::addFilterRewrite(file.lines), &why))
        return tell(why);
    m_ui.yield();
}
