#include "Navigation.h"

#include "base/StoreError.h"
#include "store/TaglineStore.h"

namespace {

// A step past an end, or from no current record (after a deletion at the top), has no record to land
// on; the navigator then holds the nearest end.
void stepOrStay(TaglineStore& store, void (TaglineStore::*move)()) {
    try {
        (store.*move)();
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::NoCurrentRecord)
            throw;
    }
}

} // namespace

namespace Navigation {

void step(TaglineStore& store, Step step) {
    if (store.RecordCount() == 0)
        return;
    switch (step) {
    case Step::First:
        store.MoveFirst();
        break;
    case Step::Previous:
        stepOrStay(store, &TaglineStore::MovePrevious);
        if (store.AbsolutePosition() < 0)
            store.MoveFirst();
        break;
    case Step::Next:
        stepOrStay(store, &TaglineStore::MoveNext);
        if (store.AbsolutePosition() < 0)
            store.MoveLast();
        break;
    case Step::Last:
        store.MoveLast();
        break;
    }
}

bool goToRow(TaglineStore& store, long long row) {
    if (row < 0 || row >= store.RecordCount() || row == store.AbsolutePosition())
        return false;
    store.setAbsolutePosition(row);
    return true;
}

} // namespace Navigation
