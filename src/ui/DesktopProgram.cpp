/*
 * Builds the program with the real UI port, clock and random source, and starts it after reporting
 * any data folder problem.
 */
#include "DesktopProgram.h"

#include <QApplication>
#include <QIcon>

// Members are built in the order they are declared, so the port, clock and random source exist
// before `m_program` takes them.
DesktopProgram::DesktopProgram(const DataFolder& data, StoreFiles storeFiles)
    : m_program({m_ui, m_clock, m_random, data.folder, std::move(storeFiles), data.helpFile}), m_problem(data.problem) {
    m_ui.setProgram(&m_program);
}

void DesktopProgram::dressApplication() {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    // The desktop ties the running window to its launcher by this id.
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillory.Quillory"));
}

void DesktopProgram::start() {
    if (!m_problem.isEmpty())
        m_ui.messageBox(m_problem, MsgStyle::Exclamation, QStringLiteral("Quillory"));
    m_program.StartUp();
}
