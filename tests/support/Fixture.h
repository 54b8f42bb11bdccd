#pragma once

#include "FakeUiPort.h"
#include "shell/Program.h"

#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

// What the program says to a tagline the store already holds, whether added or typed over another.
inline const QString AddedTwice = " That tagline was already in the database and was not added. ";

class FixedClock : public Clock {
public:
    QDateTime time = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15));
    QDateTime now() const override { return time; }
};

// Hands out the scripted values in order, then zeros.
class ScriptedRandom : public RandomSource {
public:
    std::deque<double> values;
    void seed(quint64) override {}
    double next() override {
        if (values.empty())
            return 0.0;
        const double value = values.front();
        values.pop_front();
        return value;
    }
};

// A program folder in a temporary directory with a store of the given taglines, and a program
// over the fake desktop.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void makeStore(const QStringList& taglines);
    void writeFile(const QString& name, const QByteArray& bytes);
    // A sparse file one byte over what the program reads: refused for its size, at no cost in disk.
    void writeOversized(const QString& name);
    QByteArray readFile(const QString& name) const;
    QString path(const QString& name) const;
    // Start-up as the program does it; the main window counts as shown afterwards.
    void startUp();
    std::unique_ptr<Program> newProgram(FakeUiPort& ui);

    QTemporaryDir dir;
    FakeUiPort ui;
    FixedClock clock;
    ScriptedRandom random;
    std::unique_ptr<Program> program;
};

QByteArray crlf(const QStringList& lines);
// Whether another program could take the store file's write lock at once, without waiting.
bool anotherCopyCanWrite(const QString& storeFile);
// The signature file's line ends.
QByteArray lf(const QStringList& lines);

// Readable failures for file contents.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
