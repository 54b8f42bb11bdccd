#pragma once

#include <QDir>
#include <QString>

// The folder that holds the program and every data file it opens by a bare name.
class AppFolder {
public:
    explicit AppFolder(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }
    // Data files are opened by bare names, so each writer makes the folder current first.
    void makeCurrent() const { QDir::setCurrent(m_path); }

private:
    QString m_path;
};
