/*
 * Folds one 64-byte block into five chaining words. Compress loads sixteen big-endian words,
 * stretches them to eighty by one of two routines that give the same words, runs eighty steps and
 * adds the result to the old state. The base class reaches it through the constant table.
 */
#include "base/hash/sha1.h"

#include <emmintrin.h>

#include "base/native/cpu_features.h"

namespace {

constexpr uint32_t kSteps = 80;
constexpr uint32_t kMessageWords = 16;

void ExpandSchedule(uint32_t* w, uint32_t end) {
  for (uint32_t t = kMessageWords; t < end; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
}

// From word 32 on, the recurrence applied to itself reaches back at least six words, so four can be made at once.
void ExpandScheduleSse2(uint32_t* w) {
  const auto load = [w](uint32_t t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + t)); };
  ExpandSchedule(w, 2 * kMessageWords);
  for (uint32_t t = 2 * kMessageWords; t < kSteps; t += 4) {
    // The first pass, at t = 32, reads words 26-29, 16-19, 4-7 and 0-3, all made before. The
    // shorter recurrence reads t - 3, so its fourth lane would need the first lane's result.
    const __m128i sum =
        _mm_xor_si128(_mm_xor_si128(load(t - 6), load(t - 16)), _mm_xor_si128(load(t - 28), load(t - 32)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + t), _mm_or_si128(_mm_slli_epi32(sum, 2), _mm_srli_epi32(sum, 30)));
  }
}

// The round's function of the three chaining words, plus its constant.
constexpr uint32_t MixStep(uint32_t step, uint32_t b, uint32_t c, uint32_t d) {
  // Takes c where b has a one bit and d where it has a zero, without a branch on the data.
  if (step < 20) return (d ^ (b & (c ^ d))) + 0x5A827999;
  if (step < 40) return (b ^ c ^ d) + 0x6ED9EBA1;
  // The majority of the three bits at each position.
  if (step < 60) return ((b & c) | (d & (b | c))) + 0x8F1BBCDC;
  return (b ^ c ^ d) + 0xCA62C1D6;
}

}  // namespace

constinit const KivBasBlockHash::Algorithm KivBasSha1Hash::kAlgorithm = {
    .name = L"SHA1",
    .digest_size = kDigestSize,
    .byte_order = std::endian::big,
    .max_message_size = UINT32_MAX,
    .initial_state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0},
    .compress = Compress,
};

void KivBasSha1Hash::Compress(uint32_t* state, const uint8_t* block) {
  uint32_t w[kSteps];
  LoadBigEndianBlock(block, w);
  if (BasCpuFeatures().HasSse2()) {
    ExpandScheduleSse2(w);
  } else {
    ExpandSchedule(w, kSteps);
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
#pragma GCC unroll 80
  for (uint32_t step = 0; step < kSteps; ++step) {
    const uint32_t sum = std::rotl(a, 5) + MixStep(step, b, c, d) + e + w[step];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = sum;
  }
  // Adding the old state makes each block's result depend on all blocks before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}
