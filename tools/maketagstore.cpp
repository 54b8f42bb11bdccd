/*
 * Creates a tagline store at the first argument, filled with the lines of an optional text file.
 * Exit codes: 2 for a usage error, 1 when reading or creating fails, 0 on success.
 */
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QSet>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: maketagstore STORE [TAGLINES.txt]\n");
        return 2;
    }
    QStringList taglines;
    if (argc > 2) {
        // The read is limited to 2^30 bytes.
        const TextFile::ReadResult file = TextFile::read(QString::fromLocal8Bit(argv[2]), qint64(1) << 30);
        if (!file.ok) {
            std::fprintf(stderr, "maketagstore: %s\n", qPrintable(file.error));
            return 1;
        }
        taglines = file.lines;
    }
    try {
        SqliteTaglineStore::create(QString::fromLocal8Bit(argv[1]), taglines);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "maketagstore: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
