#pragma once

// Makes the process end with a failure, telling why on standard error, when what it printed on
// standard output could not all be written (a full disk, a closed pipe, a closed descriptor): a
// signature or an answer that never arrived must not look like success to the caller. Checked once,
// at exit, whichever way the process gets there.
void failAtExitWhenOutputIsLost(const char* program);
