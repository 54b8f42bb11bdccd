#pragma once

#include <QString>
#include <QStringList>

// Deterministic corpora of unique one-line taglines: 15 to 120 characters, about a third with an
// apostrophe, a few percent with non-ASCII letters. The same size gives the same lines everywhere.
QStringList generateCorpus(int count);

// The path of a store holding the corpus of that size, made on first use beside the benchmark binary.
QString corpusStore(int count);

// Copies a store and flushes the copy to the disk, as a store the user opens is at rest: otherwise the
// first commit timed on it, ours or a baseline's, also waits for the whole copy to be written.
bool copyAtRest(const QString& from, const QString& to);

// A text file of the lines that follow the store's own in the corpus: as many as fit in `bytes` with
// CR LF ends, none of them already in corpusStore(storeSize). Made on first use beside the binary.
QString corpusImportFile(int storeSize, int bytes);

// Fifty filters as a user gathers them: twenty word pairs that each catch about a thousandth of the
// corpus, and thirty longer phrases that catch almost nothing; about 3% of the taglines in all.
const QStringList& userFilters();
