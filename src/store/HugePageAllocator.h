#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/mman.h>

// An allocator for the large arrays of the store's copy in memory. Blocks of 2 MiB and more are
// mapped on their own, so that freeing one gives its memory back at once (the heap keeps what it
// frees, and a reload would otherwise leave the old copy's pages resident beside the new), and are
// advised as transparent huge pages: the first touch of each fresh 4 KiB page is a fault, and 70 MB
// of texts is 18,000 of them, which on a virtual machine costs more than reading the texts. A block
// reserved but not yet written costs address space only. Small blocks come from the usual heap.
template <typename T> struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t{2} << 20;

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T) - HugePage)
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return std::allocator<T>().allocate(n);
        const std::size_t rounded = mapped(bytes);
        // One huge page more than asked, so that the block can start on a huge page's boundary.
        void* area = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(area);
        const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
        if (aligned > start)
            munmap(area, aligned - start);
        if (const std::size_t after = start + HugePage - aligned)
            munmap(reinterpret_cast<void*>(aligned + rounded), after);
        madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE); // only advice
        return reinterpret_cast<T*>(aligned);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            std::allocator<T>().deallocate(block, n);
        else
            munmap(block, mapped(bytes));
    }
    template <typename U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }

private:
    static std::size_t mapped(std::size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }
};
