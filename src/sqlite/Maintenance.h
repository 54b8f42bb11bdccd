#pragma once

#include "store/TaglineStore.h"

#include <QString>

// Work on a whole store file while no connection of ours has it open.
namespace Maintenance {

// Compacts the store file in place; other programs may have it open. Returns the file's sizes in
// bytes. Throws, with the path and the reason, 53 for a missing file, 3218 when another program holds
// it longer than the lock wait, 3027 when it cannot be written (read-only, disk full).
CompactedSizes vacuum(const QString& path);

} // namespace Maintenance
