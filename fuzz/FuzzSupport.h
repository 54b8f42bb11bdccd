#pragma once

#include "NullUiPort.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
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
