#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>

// An allocator for the large arrays of the store's copy in memory that asks for transparent huge
// pages: the first touch of each fresh 4 KiB page is a fault, and 70 MB of texts is 18,000 of them,
// which on a virtual machine costs more than reading the texts. Small blocks come from the usual heap.
template <typename T> struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t{2} << 20;

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return std::allocator<T>().allocate(n);
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* block = std::aligned_alloc(HugePage, rounded);
        if (!block)
            throw std::bad_alloc();
        madvise(block, rounded, MADV_HUGEPAGE); // only advice: without it the pages are small
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        if (n * sizeof(T) < HugePage)
            std::allocator<T>().deallocate(block, n);
        else
            std::free(block);
    }
    template <typename U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};
