// compression_probe bzip2|bunzip2|unlzma2 PIECE: filters its input through a stream, in reads or writes of PIECE bytes,
// and exits with the result that ended the work.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "base/streams/bzip2_stream.h"
#include "base/streams/lzma2_decode_stream.h"
#include "base/streams/memory_stream.h"

namespace {

// Copies until a read returns something other than BAS_OK, and returns that result, so even a
// normal end comes back as a result for the caller to judge.
KivBasResult Pump(KivBasStream& from, KivBasStream& to, uint32_t piece) {
  std::string block(piece, '\0');
  KivBasResult read = BAS_OK;
  while (read == BAS_OK) {
    uint32_t done = 0;
    read = from.Read(block.data(), piece, &done);
    // A partial read is a success and its bytes are written, although it ends the loop.
    if (Succeeded(read)) KIV_TRY(to.Write(block.data(), done));
  }
  return read;
}

KivBasResult Filter(std::wstring_view mode, uint32_t piece, KivBasStream& input, KivBasStream& output) {
  if (mode == L"unlzma2") {
    KivBasLzma2DecodeStream lzma2;
    KIV_TRY(lzma2.Attach(input, 4096));
    return Pump(lzma2, output, piece);
  }
  KivBasBzip2Stream bzip2;
  if (mode == L"bunzip2") {
    KIV_TRY(bzip2.Attach(input, KivBasCodecMode::kDecompress));
    return Pump(bzip2, output, piece);
  }
  KIV_TRY(bzip2.Attach(output, KivBasCodecMode::kCompress, 4096, 1));
  // The end of the input is the expected way out. Any other failure returns before Close.
  if (const KivBasResult pumped = Pump(input, bzip2, piece); pumped != BAS_E_END_OF_DATA) KIV_TRY(pumped);
  // Close writes what the encoder still holds, and its result would be lost if this were left to
  // the destructor.
  return bzip2.Close();
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  // In text mode the C runtime would change line ends and corrupt compressed data.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::string bytes;
  char block[4096];
  while (const size_t count = fread(block, 1, sizeof block, stdin)) bytes.append(block, count);

  KivBasMemoryStream input(bytes), output;
  const KivBasResult result = Filter(arguments[1], std::stoi(arguments[2]), input, output);
  // Output made before a failure is written too, so the caller sees how far the work got.
  if (output.Size() > 0) fwrite(output.Data(), 1, output.Size(), stdout);
  return ToSigned(result);
}
