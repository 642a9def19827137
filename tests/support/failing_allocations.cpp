#include "tests/support/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "base/native/windows.h"

// This program's import slots. Redirecting them keeps every hook for tests out of the product.
extern "C" decltype(&HeapAlloc) heap_alloc_slot asm("__imp__HeapAlloc@12");
extern "C" decltype(&HeapReAlloc) heap_realloc_slot asm("__imp__HeapReAlloc@16");

namespace {

std::atomic<DWORD> failing_thread = 0;
FailingAllocations* active = nullptr;

bool Refused() { return failing_thread == GetCurrentThreadId() && active->Refuse(); }

// The system's functions, once their slots lead here.
decltype(&HeapAlloc) system_alloc = nullptr;
decltype(&HeapReAlloc) system_realloc = nullptr;

void* WINAPI Allocate(HANDLE heap, DWORD flags, SIZE_T size) {
  return Refused() ? nullptr : system_alloc(heap, flags, size);
}

void* WINAPI Reallocate(HANDLE heap, DWORD flags, void* block, SIZE_T size) {
  return Refused() ? nullptr : system_realloc(heap, flags, block, size);
}

template <typename Function>
void Redirect(Function& slot, Function replacement, Function& original) {
  if (original) return;
  DWORD protection = 0;
  ASSERT_TRUE(VirtualProtect(&slot, sizeof(slot), PAGE_READWRITE, &protection));
  original = slot;
  slot = replacement;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed) : allowed_(allowed) {
  Redirect(heap_alloc_slot, &Allocate, system_alloc);
  Redirect(heap_realloc_slot, &Reallocate, system_realloc);
  active = this;
  failing_thread = GetCurrentThreadId();
}

FailingAllocations::~FailingAllocations() { failing_thread = 0; }

void* operator new(size_t size, const std::nothrow_t&) noexcept { return Refused() ? nullptr : std::malloc(size); }
