#pragma once

class TaglineStore;

// Where the user's moves in the main window's record views land. The views forward every press of a
// navigator button, arrow or Page key and every click on a row here, and never move the store on their
// own, so the grid, the text box and the next signature always agree on the current record.
namespace Navigation {

enum class Step { First, Previous, Next, Last };

// A navigator button. Like a data control, the ends of the set hold the current record rather than
// leaving none; a set with no record has nowhere to go, which is not an error.
void step(TaglineStore& store, Step step);

// A row the grid asks for: the record there becomes current, unless it is already or the row holds no
// record (the row for adding, or one the set no longer has). Returns whether the store moved.
bool goToRow(TaglineStore& store, long long row);

} // namespace Navigation
