#pragma once

#include <QString>
#include <QStringList>

// Deterministic corpora of unique one-line taglines: 15 to 120 characters, about a third with an
// apostrophe, a few percent with non-ASCII letters. The same size gives the same lines everywhere.
QStringList generateCorpus(int count);

// The path of a store holding the corpus of that size, made on first use beside the benchmark binary.
QString corpusStore(int count);
