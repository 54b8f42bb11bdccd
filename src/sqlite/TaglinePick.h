#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// One tagline read from a store file without opening it as the window does: nothing written, a few
// rows through the primary key, never the whole table. For quillory-sig, which runs once per mail.
namespace TaglinePick {

// A number drawn uniformly from [0, bound), bound > 0.
using Uniform = std::function<std::uint64_t(std::uint64_t bound)>;
// The system's draw: any bound up to 2^64 - 1, from an engine seeded by the system's random source.
std::uint64_t systemUniform(std::uint64_t bound);

// A tagline drawn uniformly from the whole store; nullopt when it holds none. Waits up to lockWaitMs
// for another program's write lock. Throws StoreError, naming the file, when it cannot be read.
std::optional<QString> random(const QString& path, const Uniform& uniform, int lockWaitMs);
// The store's first tagline, the one the window starts on; nullopt when it holds none.
std::optional<QString> first(const QString& path, int lockWaitMs);

} // namespace TaglinePick
