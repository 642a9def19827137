#include "base/random.h"

#include <algorithm>

#include "base/native/nt_api.h"
#include "base/native/ntdll.h"
#include "base/sync/spin_lock.h"

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66D;
constexpr uint64_t kIncrement = 11;
constexpr uint64_t kStateMask = (uint64_t{1} << 48) - 1;
constexpr uint32_t kWeakBits = 17;

constexpr SYSTEM_INFORMATION_CLASS kSystemInterruptInformation{23};
constexpr SYSTEM_INFORMATION_CLASS kSystemExceptionInformation{33};
constexpr SYSTEM_INFORMATION_CLASS kSystemLookasideInformation{45};
constexpr ULONG kExceptionInformationSize = 16;
constexpr ULONG kLookasideInformationSize = 32;
constexpr ULONG kTimeOfDayInformationSize = 48;
constexpr ULONG kMaxInformationSize = 256;

constinit KivBasRandom g_random;
constinit KivBasSpinLock g_random_lock;

uint32_t ReverseBits(uint32_t value) {
  uint32_t reversed = 0;
  for (int bit = 0; bit < 32; ++bit, value >>= 1) reversed = reversed << 1 | (value & 1);
  return reversed;
}

void MixSystemInformation(SYSTEM_INFORMATION_CLASS kind, ULONG size) {
  alignas(uint64_t) uint8_t bytes[kMaxInformationSize] = {};
  if (NtSuccess(ZwQuerySystemInformation(kind, bytes, size, nullptr))) g_random.Mix(bytes, bytes + size);
}

void MixInterruptCounters() {
  ULONG size = 0;
  const NTSTATUS status = ZwQuerySystemInformation(kSystemInterruptInformation, nullptr, 0, &size);
  if (status == STATUS_INFO_LENGTH_MISMATCH && size < kMaxInformationSize) {
    MixSystemInformation(kSystemInterruptInformation, size);
  }
}

}  // namespace

uint32_t KivBasRandom::Next() {
  state_ = (state_ * kMultiplier + kIncrement) & kStateMask;
  return static_cast<uint32_t>(state_ >> kWeakBits);
}

void KivBasRandom::Fill(uint8_t* first, uint8_t* last) {
  while (first != last) {
    // A group that is short comes first, and takes the word's high bytes.
    const uint32_t count = (last - first - 1) % sizeof(uint32_t) + 1;
    const uint32_t word = Next();
    first = std::copy_n(reinterpret_cast<const uint8_t*>(&word) + sizeof word - count, count, first);
  }
}

void KivBasRandom::Mix(const uint8_t* first, const uint8_t* last) {
  for (; first != last; ++first) {
    Next();
    state_ += *first;
  }
}

KivBasResult BasRandomSeed() {
  uint32_t seed = BasCurrentThreadId() ^ ReverseBits(BasCurrentProcessId()) ^ BasTickCount();
  seed ^= reinterpret_cast<uintptr_t>(&seed);
  const auto* seed_bytes = reinterpret_cast<const uint8_t*>(&seed);
  g_random.Mix(seed_bytes, seed_bytes + sizeof seed);
  MixSystemInformation(kSystemExceptionInformation, kExceptionInformationSize);
  MixInterruptCounters();
  MixSystemInformation(kSystemLookasideInformation, kLookasideInformationSize);
  MixSystemInformation(SystemTimeOfDayInformation, kTimeOfDayInformationSize);
  return BAS_OK;
}

uint8_t BasRandomByte() {
  const KivBasSpinLockGuard guard(g_random_lock);
  return static_cast<uint8_t>(g_random.Next());
}

void BasRandomFill(void* out, uint32_t length) {
  const KivBasSpinLockGuard guard(g_random_lock);
  g_random.Fill(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + length);
}
