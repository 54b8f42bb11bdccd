#pragma once

#include <QString>
#include <optional>

// The two record source forms the store accepts, parsed by the store itself: "Query" for every
// tagline, or "SELECT * FROM Query  WHERE Tagline Like '<pattern>'". Inside the quotes a doubled
// apostrophe stands for one. Nothing of the text ever reaches the engine as SQL.
struct RecordSource {
    // nullopt for the whole store.
    std::optional<QString> pattern;
};

// Both throw StoreError 3075 for anything else.
RecordSource parseRecordSource(const QString& text);
// "Tagline Like '<pattern>'", as FindFirst takes it; returns the pattern.
QString parseCriterion(const QString& text);
