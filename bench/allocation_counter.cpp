// SPDX-License-Identifier: MIT
// Replaces the global allocation functions of the benchmark binary with ones
// that count, and otherwise behave as the standard ones.
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kronvel::bench {
namespace {

std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

uint64_t AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

}  // namespace kronvel::bench

void* operator new(std::size_t size) {
  return kronvel::bench::Allocate(size);
}
void* operator new[](std::size_t size) {
  return kronvel::bench::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kronvel::bench::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
