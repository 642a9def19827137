#include "tests/support/stream_contract.h"

#include <string>

#include "tests/support/results.h"

namespace {

using namespace std::string_literals;
using enum KivBasSeekOrigin;

enum Call { kRead, kReadAll, kReadAt, kReadAllAt, kWrite, kWriteAt, kSeek, kSetSize, kMap };

// The "all" reads pass no count. `bytes` is what is written, or what a read or a view must deliver.
struct Step {
  const char* what;
  Call call;
  int64_t offset;
  uint32_t size;
  std::string bytes;
  KivBasResult result;
  uint64_t position_after;
  uint64_t size_after;
  KivBasSeekOrigin origin = kBegin;
};

const Step kSteps[] = {
    {"read while empty", kRead, 0, 1, "", BAS_E_END_OF_DATA, 0, 0},
    {"write", kWrite, 0, 0, "0123456789", BAS_OK, 10, 10},
    {"read at the end", kRead, 0, 1, "", BAS_E_END_OF_DATA, 10, 10},
    {"seek from the start", kSeek, 2, 0, "", BAS_OK, 2, 10},
    {"read", kRead, 0, 3, "234", BAS_OK, 5, 10},
    {"read with no count", kReadAll, 0, 2, "56", BAS_OK, 7, 10},
    {"short read with no count", kReadAll, 0, 4, "", BAS_E_END_OF_DATA, 7, 10},
    {"short read", kRead, 0, 4, "789", BAS_S_PARTIAL_DATA, 10, 10},
    {"seek from the position", kSeek, -9, 0, "", BAS_OK, 1, 10, kCurrent},
    {"seek before the start", kSeek, -2, 0, "", BAS_E_NEGATIVE_SEEK, 1, 10, kCurrent},
    {"seek that overflows", kSeek, INT64_MAX, 0, "", BAS_E_NEGATIVE_SEEK, 1, 10, kEnd},
    {"seek from nowhere", kSeek, 0, 0, "", BAS_E_INVALIDARG, 1, 10, KivBasSeekOrigin{3}},
    {"seek from the end", kSeek, -6, 0, "", BAS_OK, 4, 10, kEnd},
    {"overwrite", kWrite, 0, 0, "ab", BAS_OK, 6, 10},
    {"read at", kReadAt, 3, 4, "3ab6", BAS_OK, 6, 10},
    {"short read at", kReadAt, 8, 4, "89", BAS_S_PARTIAL_DATA, 6, 10},
    {"short read at, with no count", kReadAllAt, 8, 4, "", BAS_E_END_OF_DATA, 6, 10},
    {"read at the size", kReadAt, 10, 4, "", BAS_E_END_OF_DATA, 6, 10},
    {"read past the size", kReadAt, 11, 4, "", BAS_E_END_OF_DATA, 6, 10},
    {"read past 4 GiB", kReadAt, 0x100000001, 4, "", BAS_E_END_OF_DATA, 6, 10},
    {"read before the start", kReadAt, -1, 4, "", BAS_E_INVALIDARG, 6, 10},
    {"view", kMap, 3, 4, "3ab6", BAS_OK, 6, 10},
    {"view of the rest", kMap, 7, 0, "789", BAS_OK, 6, 10},
    {"short view", kMap, 7, 20, "789", BAS_S_PARTIAL_DATA, 6, 10},
    {"view at the size", kMap, 10, 1, "", BAS_E_END_OF_DATA, 6, 10},
    {"shrink", kSetSize, 0, 7, "", BAS_OK, 6, 7},
    {"grow", kSetSize, 0, 9, "", BAS_OK, 6, 9},
    {"write past the size", kWriteAt, 11, 0, "x", BAS_OK, 6, 12},
    {"seek past the size", kSeek, 2, 0, "", BAS_OK, 14, 12, kEnd},
    {"write there", kWrite, 0, 0, "y", BAS_OK, 15, 15},
    {"added bytes are zero", kReadAllAt, 5, 10, "b6\0\0\0\0x\0\0y"s, BAS_OK, 15, 15},
};

KivBasResult Map(KivBasSeekableStream& stream, const Step& step, std::string& bytes) {
  KivBasStreamViewHolder view;
  const KivBasResult result = BasStreamRemapView(stream, step.offset, step.size, KivBasViewAccess::kReadOnly, view);
  if (view) bytes.assign(view->data(), view->data() + view->size());
  return result;
}

// `done` stays as it is for the calls that give no count.
KivBasResult Perform(KivBasSeekableStream& stream, const Step& step, std::string& bytes, uint32_t& done) {
  switch (step.call) {
    case kRead:
      return stream.Read(bytes.data(), step.size, &done);
    case kReadAll:
      return stream.Read(bytes.data(), step.size);
    case kReadAt:
      return stream.ReadAt(step.offset, bytes.data(), step.size, &done);
    case kReadAllAt:
      return stream.ReadAt(step.offset, bytes.data(), step.size);
    case kWrite:
      return stream.Write((bytes = step.bytes).data(), step.bytes.size(), &done);
    case kWriteAt:
      return stream.WriteAt(step.offset, (bytes = step.bytes).data(), step.bytes.size(), &done);
    case kSeek:
      return stream.Seek(step.offset, step.origin);
    case kSetSize:
      return stream.SetSize(step.size);
    default:
      return Map(stream, step, bytes);
  }
}

}  // namespace

void ExpectSeekableStreamContract(KivBasSeekableStream& stream) {
  ASSERT_TRUE(stream.IsOpen() && stream.CanRead() && stream.CanWrite());
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    std::string bytes(step.size, '?');
    uint32_t done = step.call == kSetSize ? 0 : UINT32_MAX;
    ASSERT_EQ(Perform(stream, step, bytes, done), step.result);
    if (Succeeded(step.result)) {
      EXPECT_EQ(bytes.substr(0, done), step.bytes);
    }

    uint64_t position = 0;
    uint64_t size = 0;
    EXPECT_OK(stream.GetPosition(position));
    EXPECT_OK(stream.GetSize(size));
    ASSERT_EQ(position, step.position_after);
    ASSERT_EQ(size, step.size_after);
  }
}
