// Checksums against the libraries' own, JSON against a tenth of its text, and what formatting allocates.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/format/format.h"
#include "base/hash/crc32.h"
#include "base/hash/sha256.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/random.h"
#include "bench/support/measure.h"
#include "tests/support/failing_allocations.h"

namespace {

// Runs three independent measurements: checksums against zlib and OpenSSL, JSON at two sizes, and
// a count of allocations while formatting. Both sides of a checksum comparison work on the same
// random bytes and leave their results outside the timed work. The results must then match, so a
// fast but wrong checksum ends the run with an error.
void CompareChecksums() {
  std::vector<uint8_t> bytes(32 << 20);
  BasRandomFill(bytes.data(), bytes.size());

  uint32_t our_crc = 0, their_crc = 0;
  Compare(
      "CRC-32 of 32 MiB / zlib", 1.25, [&] { our_crc = BasCrc32Of(bytes); },
      [&] { their_crc = crc32(0, bytes.data(), bytes.size()); });
  Require(our_crc == their_crc ? BAS_OK : BAS_E_CRC);

  uint8_t ours[KivBasSha256Hash::kDigestSize], theirs[KivBasSha256Hash::kDigestSize];
  const auto hash_ours = [&] {
    KivBasSha256Hash hash;
    Require(hash.Update(bytes));
    Require(hash.Final(ours, sizeof ours));
  };
  Compare("SHA-256 of 32 MiB / OpenSSL", 2.5, hash_ours,
          [&] { EVP_Digest(bytes.data(), bytes.size(), theirs, nullptr, EVP_sha256(), nullptr); });
  Require(std::memcmp(ours, theirs, sizeof ours) == 0 ? BAS_OK : BAS_E_CRC);
}

std::wstring MakeDocument(int products) {
  std::wstring text = L"{\"products\":[";
  for (int index = 0; index < products; ++index) {
    // Each product ends in a comma, the last one too, so the text closes with "},]}" and the
    // parser has to accept that.
    text += L"{\"id\":" + std::to_wstring(index) + LR"(,"path":"C:\\Program Files\\Product","on":true,"v":[1,2.5]},)";
  }
  return text + L"]}";
}

// The document and the written text are new in each call, so building and freeing them is part of
// the time.
void ReadAndWrite(const std::wstring& text) {
  KivBasVariant document;
  KivBasString written;
  Require(KivBasJsonParseObject(text, document));
  Require(KivBasJsonWriteValue(document, written));
}

void CompareJsonSizes() {
  const std::wstring shorter = MakeDocument(1'000), longer = MakeDocument(10'000);
  Compare(
      "JSON read and written, ten times the text / once", 12, [&] { ReadAndWrite(longer); },
      [&] { ReadAndWrite(shorter); }, 9);
}

void CountFormatterAllocations() {
  // Exists before the formatting starts and is used here for its count of attempts.
  const FailingAllocations counter(SIZE_MAX);
  wchar_t line[256];
  // The arguments cover wide and narrow text, padded hexadecimal, a 64-bit integer and a fraction.
  // INT64_MIN is the longest decimal of its type, with 20 characters.
  Require(KivBasFormatFixed(line, std::size(line), L"%s %hs %08x %I64d %.3f", {L"wide", "narrow", 1, INT64_MIN, 0.5}));
  printf("Allocations while formatting into a fixed buffer: %u  (target 0)\n", counter.attempts());
}

}  // namespace

int wmain() {
  // Must precede the first use of EVP, which would otherwise initialize OpenSSL with its defaults:
  // an exit handler and the loading of its configuration file.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
  CompareChecksums();
  CompareJsonSizes();
  CountFormatterAllocations();
  return 0;
}
