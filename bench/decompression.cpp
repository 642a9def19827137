// decompression_bench BZIP2_FILE LZMA2_FILE SIZE: the streams, with the package reader's buffer sizes, against one call
// of the library on the whole input.

#include <fstream>
#include <iterator>
#include <string>

#include "base/native/windows.h"
#include "base/streams/bzip2_stream.h"
#include "base/streams/lzma2_decode_stream.h"
#include "base/streams/memory_stream.h"
#include "bench/support/measure.h"

#include <Lzma2Dec.h>
#include <bzlib.h>

namespace {

// Loads two packed files and times two ways of unpacking each into one shared output string:
// through the stream classes, and by a single library call. The files and the output are ready
// before the clock starts, while each stream object is built inside the timed work, so its setup
// counts. The library calls must fill the output exactly, so the size on the command line has to
// be the unpacked size of both inputs.
std::string Load(const wchar_t* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void Bzip2Stream(const std::string& packed, std::string& output) {
  KivBasMemoryStream inner(packed);
  KivBasBzip2Stream stream;
  Require(stream.Attach(inner, KivBasCodecMode::kDecompress));
  Require(stream.Read(output.data(), output.size()));
}

// The input is not const because libbz2 declares its source pointer without const.
void Bzip2Library(std::string& packed, std::string& output) {
  // Goes in as the room in the output and comes back as the bytes written, so a short result fails
  // below even when the status is BZ_OK.
  unsigned size = output.size();
  const int status = BZ2_bzBuffToBuffDecompress(output.data(), &size, packed.data(), packed.size(), 0, 0);
  Require(status == BZ_OK && size == output.size() ? BAS_OK : BAS_E_FAIL);
}

void Lzma2Stream(const std::string& packed, std::string& output) {
  KivBasMemoryStream inner(packed);
  KivBasLzma2DecodeStream stream;
  Require(stream.Attach(inner, 32768));
  Require(stream.Read(output.data(), output.size()));
}

void Lzma2Library(const std::string& packed, std::string& output) {
  const ISzAlloc allocator{[](ISzAllocPtr, size_t size) { return malloc(size); },
                           [](ISzAllocPtr, void* block) { free(block); }};
  const auto* input = reinterpret_cast<const Byte*>(packed.data());
  // The first byte of the file is the LZMA2 property byte, which the decoder takes as a separate
  // argument. A file of 101 bytes thus has 100 bytes of input.
  SizeT input_size = packed.size() - 1;
  SizeT size = output.size();
  ELzmaStatus ending;
  const SRes status = Lzma2Decode(reinterpret_cast<Byte*>(output.data()), &size, input + 1, &input_size, input[0],
                                  LZMA_FINISH_END, &ending, &allocator);
  Require(status == SZ_OK && size == output.size() ? BAS_OK : BAS_E_FAIL);
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  constexpr double kTarget = 1.1;
  constexpr int kRounds = 9;
  std::string bzip2 = Load(arguments[1]);
  const std::string lzma2 = Load(arguments[2]);
  std::string output(std::stoi(arguments[3]), '\0');
  Compare(
      "bzip2 stream / libbz2", kTarget, [&] { Bzip2Stream(bzip2, output); }, [&] { Bzip2Library(bzip2, output); },
      kRounds);
  Compare(
      "LZMA2 stream / LZMA SDK", kTarget, [&] { Lzma2Stream(lzma2, output); }, [&] { Lzma2Library(lzma2, output); },
      kRounds);
  return 0;
}
