/*
 * Folds 64-byte blocks into the eight SHA-256 chaining words, in one of two ways that must give
 * equal results. Compress, which the algorithm table names, picks the way from a processor test
 * made once. The portable way works word by word, while the other keeps the state in two vector
 * registers and makes four schedule words at a time. Both read the same table of round constants.
 */
#include "base/hash/sha256.h"

#include <immintrin.h>

#include "base/native/cpu_features.h"

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

// Takes y's bit where x is one and z's where it is zero: x = 0xF0, y = 0xAA, z = 0x55 gives 0xA5.
constexpr uint32_t Choose(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// Flips y's bit just where both x and z differ from it, which leaves the majority.
constexpr uint32_t Majority(uint32_t x, uint32_t y, uint32_t z) { return y ^ ((x ^ y) & (y ^ z)); }

// The rotations are nested so that each function needs one register, of which this processor has few.
constexpr uint32_t BigSigma0(uint32_t x) { return std::rotr(x ^ std::rotr(x ^ std::rotr(x, 9), 11), 2); }
// The nested turns add up: 6, 6 + 5 = 11 and 6 + 5 + 14 = 25 are the rotations of the standard's
// formula.
constexpr uint32_t BigSigma1(uint32_t x) { return std::rotr(x ^ std::rotr(x ^ std::rotr(x, 14), 5), 6); }
// Rotations by 7 and 7 + 11 = 18. The shift stays outside the nesting, because its bits must drop
// out and not wrap.
constexpr uint32_t SmallSigma0(uint32_t x) { return std::rotr(x ^ std::rotr(x, 11), 7) ^ (x >> 3); }
constexpr uint32_t SmallSigma1(uint32_t x) { return std::rotr(x ^ std::rotr(x, 2), 17) ^ (x >> 10); }

}  // namespace

constinit const KivBasBlockHash::Algorithm KivBasSha256Hash::kAlgorithm = {
    .name = L"SHA256",
    .digest_size = kDigestSize,
    .byte_order = std::endian::big,
    .max_message_size = UINT32_MAX,
    .initial_state = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19},
    .compress = Compress,
};

void KivBasSha256Hash::Compress(uint32_t* state, const uint8_t* block) {
  // A function's static is set up once, on the first call, even when several threads hash at the
  // same time.
  static const bool has_sha_extensions = BasCpuFeatures().HasShaExtensions();
  has_sha_extensions ? CompressWithShaExtensions(state, block) : CompressPortably(state, block);
}

void KivBasSha256Hash::CompressPortably(uint32_t* state, const uint8_t* block) {
  uint32_t w[64];
  LoadBigEndianBlock(block, w);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
#pragma GCC unroll 64
  for (uint32_t t = 0; t < 64; ++t) {
    // The schedule grows as the rounds use it: round 16 makes its word from words 14, 9, 1 and 0.
    if (t >= 16) w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
    const uint32_t t1 = h + BigSigma1(e) + Choose(e, f, g) + kRoundConstants[t] + w[t];
    const uint32_t t2 = BigSigma0(a) + Majority(a, b, c);
    // The order matters: each variable is handed on before it is overwritten, and e takes d before
    // d takes c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const uint32_t sums[] = {a, b, c, d, e, f, g, h};
  for (uint32_t i = 0; i < kMaxWords; ++i) state[i] += sums[i];
}

// Each step of the loop is four rounds on four words of the schedule, kept in registers as ABEF and CDGH.
__attribute__((target("sha,ssse3,sse4.1"))) void KivBasSha256Hash::CompressWithShaExtensions(uint32_t* state,
                                                                                             const uint8_t* block) {
  // Reverses the bytes within each 32-bit lane, since the message words are big-endian.
  const __m128i big_endian = _mm_set_epi64x(0x0C0D0E0F08090A0BULL, 0x0405060700010203ULL);
  // Register names list the words from the highest lane down. The state loads as dcba, and
  // swapping neighbours gives cdab.
  const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  const __m128i abef_before = abef;
  const __m128i cdgh_before = cdgh;

  __m128i words[4];
  for (int i = 0; i < 4; ++i)
    words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + i), big_endian);
#pragma GCC unroll 16
  for (int step = 0; step < 16; ++step) {
    // The four registers form a ring. From step 4 on, the current one holds the oldest four words,
    // which the new ones replace.
    __m128i& current = words[step % 4];
    if (step >= 4) {
      const __m128i& previous = words[(step + 3) % 4];
      // For words 16-19 this adds words 0-3, the small sigma of words 1-4, and words 9-12, which
      // straddle two registers. The second instruction then adds the other sigma, whose last two
      // inputs are words 16 and 17 themselves.
      const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(current, words[(step + 1) % 4]),
                                        _mm_alignr_epi8(previous, words[(step + 2) % 4], 4));
      current = _mm_sha256msg2_epu32(sum, previous);
    }
    const __m128i message =
        _mm_add_epi32(current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants) + step));
    // Each instruction does two rounds with the low two message lanes and returns the new ABEF,
    // while the old ABEF serves as the next CDGH. So the variables swap roles here, and the second
    // call, fed the upper two lanes, swaps them back.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
  }

  abef = _mm_add_epi32(abef, abef_before);
  cdgh = _mm_add_epi32(cdgh, cdgh_before);
  // Undoes the packing at the top, so that the state is stored again as a to h in memory order.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
