// Answers each input line "OPERATION NUMBER xHEX" with the line "RESULT xHEX". Wide text travels as UTF-16LE.

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "base/encoding/base64.h"
#include "base/encoding/code_page.h"
#include "base/encoding/converters.h"
#include "base/format/number_parser.h"
#include "base/hash/crc32.h"
#include "base/hash/md5.h"
#include "base/hash/sha1.h"
#include "base/hash/sha256.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/native/windows.h"
#include "base/streams/memory_stream.h"
#include "base/time/date_time.h"

#include <psapi.h>

namespace {

using Bytes = std::string;
using Operation = KivBasResult(uint64_t number, const Bytes& in, Bytes& out);

KivBasStringView AsWide(const Bytes& bytes) {
  return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2};
}

KivBasResult Answer(KivBasByteView bytes, Bytes& out) {
  out.assign(bytes.begin(), bytes.end());
  return BAS_OK;
}

template <typename Hash>
KivBasResult Digest(uint64_t piece, const Bytes& in, Bytes& out) {
  Hash hash;
  for (size_t offset = 0; offset < in.size(); offset += piece)
    KIV_TRY(hash.Update(KivBasByteView(in).Mid(offset, piece)));
  out.resize(hash.GetDigestSize());
  return hash.Final(out.data(), out.size());
}

KivBasResult Checksum(uint64_t piece, const Bytes& in, Bytes& out) {
  BasCrc32 crc;
  for (size_t offset = 0; offset < in.size(); offset += piece)
    BasCrc32Update(crc, KivBasByteView(in).Mid(offset, piece));
  return Answer(KivBasBytesOfValue(crc.Checksum()), out);
}

// The number's two decimal digits are the source and target charsets.
KivBasResult Convert(uint64_t charsets, const Bytes& in, Bytes& out) {
  BasConverter* convert = BasConvertTable(BasCharset(charsets / 10), BasCharset(charsets % 10));
  uint32_t size;
  KIV_TRY(convert(in, nullptr, 0, &size));
  out.resize(size);
  return convert(in, out.data(), size, nullptr);
}

KivBasResult CodePage(uint64_t encoding, const Bytes&, Bytes& out) {
  return Answer(KivBasBytesOfValue(KivBasEncoding(encoding) == KivBasEncoding::kOem ? GetOEMCP() : GetACP()), out);
}

KivBasResult Widen(uint64_t encoding, const Bytes& in, Bytes& out) {
  KivBasString text;
  KIV_TRY(text.AssignMultiByte(KivBasEncoding(encoding), in));
  return Answer(KivBasBytesOf(text), out);
}

KivBasResult Narrow(uint64_t encoding, const Bytes& in, Bytes& out) {
  uint32_t size;
  KIV_TRY(BasWideToMbSize(KivBasEncoding(encoding), AsWide(in), size));
  out.resize(size);
  return BasWideToMb(KivBasEncoding(encoding), AsWide(in), out.data(), size + 1);
}

KivBasResult EncodeBase64(uint64_t, const Bytes& in, Bytes& out) {
  KivBasString text;
  KIV_TRY(text.Assign(L">"));
  KIV_TRY(BasBase64Encode(in, text));
  return Answer(KivBasBytesOf(text), out);
}

KivBasResult DecodeBase64(uint64_t, const Bytes& in, Bytes& out) {
  KivBasByteVector bytes;
  KIV_TRY(KivBasBase64Decode(KivBasStringViewA(in), bytes));
  return Answer(bytes, out);
}

KivBasResult RewriteJson(uint64_t, const Bytes& in, Bytes& out) {
  KivBasVariant document, copy;
  KivBasString text;
  KIV_TRY(KivBasJsonParseObject(AsWide(in), document));
  KIV_TRY(copy.Assign(document));
  document.Clear();
  KIV_TRY(KivBasJsonWriteValue(copy, text));
  return Answer(KivBasBytesOf(text), out);
}

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{.cb = sizeof(counters)};
  return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
}

// Reads the UTF-8 file at the path and answers by how much the process's peak grew while it was read, the file's bytes
// already in memory, and the document kept.
KivBasResult MeasureJsonPeak(uint64_t, const Bytes& path, Bytes& out) {
  const std::wstring name(AsWide(path).begin(), AsWide(path).end());
  std::ifstream file(name.c_str(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  KivBasMemoryStream stream(KivBasBytesOf(KivBasStringViewA(bytes)));
  KivBasVariant document;
  const size_t before = PeakWorkingSet();
  KIV_TRY(KivBasJsonParseStream(stream, document));
  return Answer(KivBasBytesOfValue(uint32_t(PeakWorkingSet() - before)), out);
}

// The time in each style, as local time and in the pattern given, and then as a FILETIME again.
KivBasResult DescribeTime(uint64_t file_time, const Bytes& pattern, Bytes& out) {
  KivBasDateTime time;
  KivBasString iso, rfc, log, local, patterned, text;
  uint64_t again;
  KIV_TRY(time.FromFileTime(file_time));
  KIV_TRY(time.Format(KivBasTimeStyle::kIso8601, iso));
  KIV_TRY(time.Format(KivBasTimeStyle::kRfc1123, rfc));
  KIV_TRY(time.Format(KivBasTimeStyle::kLog, log));
  KIV_TRY(time.FormatAsLocal(KivBasTimeStyle::kIso8601, local));
  KIV_TRY(time.FormatWithPattern(AsWide(pattern).Data(), patterned));
  KIV_TRY(time.ToFileTime(again));
  KIV_TRY(text.Format(L"%s|%s|%s|%s|%s|%u", iso, rfc, log, local, patterned, again));
  return Answer(KivBasBytesOf(text), out);
}

const std::map<std::string, Operation*> kOperations = {
    {"md5", Digest<KivBasMd5Hash>},
    {"sha1", Digest<KivBasSha1Hash>},
    {"sha256", Digest<KivBasSha256Hash>},
    {"crc32", Checksum},
    {"convert", Convert},
    {"code_page", CodePage},
    {"widen", Widen},
    {"narrow", Narrow},
    {"encode_base64", EncodeBase64},
    {"decode_base64", DecodeBase64},
    {"json", RewriteJson},
    {"json_peak", MeasureJsonPeak},
    {"time", DescribeTime},
};

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 1; i < hex.size(); i += 2) {
    bytes += static_cast<char>(KivBasDigitValue(hex[i]) * 16 + KivBasDigitValue(hex[i + 1]));
  }
  return bytes;
}

std::string ToHex(const Bytes& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "x";
  for (const uint8_t byte : bytes) hex += {kDigits[byte / 16], kDigits[byte % 16]};
  return hex;
}

}  // namespace

int wmain() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  std::string name, hex;
  for (uint64_t number; std::cin >> name >> number >> hex;) {
    Bytes out;
    const KivBasResult result = kOperations.at(name)(number, FromHex(hex), out);
    std::cout << ToUnsigned(result) << ' ' << ToHex(out) << '\n';
  }
  return 0;
}
