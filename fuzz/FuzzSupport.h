#pragma once

#include "NullUiPort.h"
#include "base/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// One program folder for the whole run, removed at exit. In memory where there is a memory file
// system: every write ends in a sync to disk, which would slow a run to a few inputs a second.
inline QString fuzzFolder() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quillory-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quillory-fuzz-XXXXXX"));
    return dir.path();
}

// Answers the program's input boxes and its open dialog from a script, and OK to every message box.
class ScriptedPort : public NullUiPort {
public:
    QStringList inputs;
    QString file;
    QString inputBox(const QString&, const QString&, const QString&) override {
        beforeWaiting();
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    std::optional<QString> openFileDialog(const FileDialogRequest&) override {
        beforeWaiting();
        if (file.isEmpty())
            return std::nullopt;
        return file;
    }
};

// A clock that stands still and a chance that always says 0: a run depends on its input alone.
class StillClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); }
};

class NoChance : public RandomSource {
public:
    void seed(quint64) override {}
    double next() override { return 0; }
};

// The bytes as a text over a few characters, so that matches, wildcards, apostrophes and texts that
// differ only in letter case come often. A byte of `breakAt` or more stays a line feed.
inline QString smallAlphabet(QByteArrayView bytes, int breakAt = 256) {
    static const char letters[] = {'a', 'b', 'A', 'B', '*', '?', ' ', '\''};
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= breakAt ? QChar(u'\n') : QChar::fromLatin1(letters[byte % sizeof letters]);
    }
    return text;
}

// Whether `text` matches `pattern`, where "*" stands for any run of characters and "?" for any one,
// letters in any case: a plain backtracking matcher, slow and obviously right.
inline bool plainMatch(const QString& pattern, const QString& text, qsizetype p = 0, qsizetype t = 0) {
    if (p == pattern.size())
        return t == text.size();
    if (pattern[p] == u'*')
        return plainMatch(pattern, text, p + 1, t) || (t < text.size() && plainMatch(pattern, text, p, t + 1));
    return t < text.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == text[t].toCaseFolded()) &&
           plainMatch(pattern, text, p + 1, t + 1);
}

// A broken property is a crash for the fuzzer, with the reason on stderr.
#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s\n", #condition);                                                 \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fputc('\n', stderr);                                                                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
