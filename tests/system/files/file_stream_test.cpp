/*
 * Tests the file stream over real files: opening modes, short reads, sharing, mapped views and the
 * passing of an open file through a serialized form. The FileStream fixture holds one stream that
 * the tests open again and again, which also checks that a new Open replaces the previous handle.
 * Duplicator stands in for the handle channel during serialization. The last test covers the JSON
 * and text file functions.
 */
#include "system/files/file_stream.h"

#include <deque>

#include "base/json/variant.h"
#include "base/streams/memory_stream.h"
#include "system/files/json_file.h"
#include "system/files/open_file.h"
#include "system/files/text_files.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/stream_contract.h"

namespace {

using Access = KivBasFileAccess;
using Share = KivBasFileShare;
using enum KivBasFileDisposition;

// Hands over duplicates, as a transfer to another process would.
class Duplicator : public KivBasHandleTransfer {
 public:
  // The queue gets a duplicate, so the sender can close its own handle before the receiver takes
  // this one.
  KivBasResult PutHandle(uint64_t handle) override {
    HANDLE copy = nullptr;
    KIV_TRY(NtResult(ZwDuplicateObject(NtCurrentProcess(), reinterpret_cast<HANDLE>(handle), NtCurrentProcess(), &copy,
                                       0, 0, DUPLICATE_SAME_ACCESS)));
    handles.push_back(reinterpret_cast<uintptr_t>(copy));
    return BAS_OK;
  }
  // Handles come out in the order they were put in, and an empty queue gives BAS_E_EMPTY.
  KivBasResult TakeHandle(uint64_t& handle) override {
    if (handles.empty()) return BAS_E_EMPTY;
    handle = handles.front();
    handles.pop_front();
    return BAS_OK;
  }

  std::deque<uint64_t> handles;
};

class FileStream : public testing::Test {
 protected:
  // The order of the members matters: path is built from scratch, and stream is destroyed first,
  // so its file is closed while scratch still exists.
  ScratchFolder scratch;
  std::wstring path = scratch / L"file";
  KivBasSerializableFileStream stream;
};

TEST_F(FileStream, KeepsTheContractOfSeekableStreams) {
  ASSERT_OK(stream.Open(path, kCreateNew, Access::kReadWrite, Share::kNone));
  ExpectSeekableStreamContract(stream);
}

TEST_F(FileStream, DispositionsDecideWhatBecomesOfTheFile) {
  // A single N is written over old, so the result tells what Open did: Nld means the content was
  // kept, N that it was discarded, and oldN that writing began at the end.
  const struct {
    KivBasFileDisposition disposition;
    KivBasResult when_missing;
    KivBasResult when_present;
    const char* afterwards;
  } cases[] = {
      {kCreateNew, BAS_OK, BAS_E_ALREADY_EXISTS, "old"},
      {kCreateAlways, BAS_OK, BAS_OK, "N"},
      {kOpenExisting, BAS_E_FILE_NOT_FOUND, BAS_OK, "Nld"},
      {kOpenAlways, BAS_OK, BAS_OK, "Nld"},
      {kTruncateExisting, BAS_E_FILE_NOT_FOUND, BAS_OK, "N"},
      {kAppend, BAS_OK, BAS_OK, "oldN"},
      {kSupersede, BAS_OK, BAS_OK, "N"},
  };
  for (const auto& [disposition, when_missing, when_present, afterwards] : cases) {
    SCOPED_TRACE(static_cast<int>(disposition));
    DeleteFileW(path.c_str());
    EXPECT_EQ(stream.Open(path, disposition, Access::kWrite, Share::kAll), when_missing);
    scratch.Write(L"file", "old");
    // The stream may still hold the file from the first Open. Asking for Share::kNone works only
    // if that handle is closed first. If this Open fails, as with kCreateNew, the stream must be
    // left unable to write.
    EXPECT_EQ(stream.Open(path, disposition, Access::kWrite, Share::kNone), when_present);
    EXPECT_EQ(stream.CanWrite(), when_present == BAS_OK);
    EXPECT_EQ(Succeeded(stream.Write("N", 1)), when_present == BAS_OK);
    EXPECT_OK(stream.Close());
    EXPECT_EQ(scratch.Read(L"file"), afterwards);
  }
}

TEST_F(FileStream, ShortReadsAreReportedOnBothKindsOfHandle) {
  scratch.Write(L"file", std::string(90, 'a') + "0123456789");
  for (const auto options : {KivBasFileOptions::kNone, KivBasFileOptions::kAsync}) {
    ASSERT_OK(stream.Open(path, kOpenExisting, Access::kRead, Share::kRead, options));
    EXPECT_EQ(stream.IsAsync(), options == KivBasFileOptions::kAsync);
    char buffer[21] = {};
    uint32_t done = 0;
    // The file has 100 bytes, so 20 bytes asked for at 90 can only give 10. With a place for the
    // count that is a partial success; without one, as in the next read, it is an error.
    EXPECT_EQ(stream.ReadAt(90, buffer, 20, &done), BAS_S_PARTIAL_DATA);
    EXPECT_EQ(std::string(buffer, done), "0123456789");
    EXPECT_EQ(stream.ReadAt(90, buffer, 20), BAS_E_END_OF_DATA);
    EXPECT_EQ(stream.ReadAt(100, buffer, 1, &done), BAS_E_END_OF_DATA);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(stream.ReadAt(-1, buffer, 1), BAS_E_INVALIDARG);
    EXPECT_EQ(stream.Write("x", 1), BAS_E_ACCESS_DENIED);
  }
}

TEST_F(FileStream, SeesOtherWritersSharesAsAskedAndDeletesOnClose) {
  scratch.Write(L"file", "ab");
  uint64_t size = 0;
  ASSERT_OK(stream.Open(path, kOpenExisting, Access::kRead, Share::kReadWrite));
  ASSERT_OK(stream.GetSize(size));
  // Another writer grows the file from 2 to 4 bytes while the stream is open, so GetSize has to
  // ask the system again and not repeat its earlier answer.
  scratch.Write(L"file", "abcd");
  ASSERT_OK(stream.GetSize(size));
  EXPECT_EQ(size, 4u);

  ASSERT_OK(stream.OpenForReading(path));
  EXPECT_EQ(KivBasFileStream().CreateForWriting(path), BAS_E_SHARING_VIOLATION);

  ASSERT_OK(stream.Open(path, kOpenExisting, Access::kReadWrite, Share::kNone, KivBasFileOptions::kDeleteOnClose));
  ASSERT_OK(stream.SetSize(1));
  ASSERT_OK(stream.GetSize(size));
  EXPECT_EQ(size, 1u);
  ASSERT_OK(stream.Close());
  EXPECT_FALSE(scratch.Has(L"file"));
}

TEST_F(FileStream, MapsViewsOnTheSystemsBoundariesAlsoAfterGrowing) {
  scratch.Write(L"file", std::string(70'000, '.') + "0123456789" + std::string(10'000, '.'));
  ASSERT_OK(stream.Open(path, kOpenExisting, Access::kReadWrite, Share::kRead));
  KivBasStreamViewHolder first;
  ASSERT_OK(stream.MapView(70'000, 10, KivBasViewAccess::kReadWrite, first));
  EXPECT_EQ(std::string(first->data(), first->data() + first->size()), "0123456789");
  // A view must start on a 64 KB boundary, so 70,000 is rounded down to 65,536. The 4,474 bytes
  // from there to 70,010 take two pages, 8,192 bytes, ending at 73,728, short of the file's end at
  // 80,010.
  EXPECT_EQ(first->mapping().start, 65'536u);
  EXPECT_EQ(first->mapping().length, 8192u);
  EXPECT_FALSE(first->mapping().reaches_end);

  KivBasStreamViewHolder second;
  // The file is exactly 80,010 bytes long, so this offset is the first one past its end.
  EXPECT_EQ(stream.MapView(80'010, 1, KivBasViewAccess::kReadOnly, second), BAS_E_END_OF_DATA);
  ASSERT_OK(stream.WriteAt(200'000, "end", 3));
  // Both sizes give the rest of the file: it is now 200,003 bytes long, which leaves 3 from this
  // offset.
  for (const uint32_t size : {0u, UINT32_MAX}) {
    ASSERT_OK(stream.MapView(200'000, size, KivBasViewAccess::kReadOnly, second));
    EXPECT_EQ(std::string(second->data(), second->data() + second->size()), "end");
    EXPECT_TRUE(second->mapping().reaches_end);
  }

  // The view outlives the stream, and a change made through it after Close still reaches the file.
  ASSERT_OK(stream.Close());
  *first->data() = 'X';
  ASSERT_OK(first.Reset());
  EXPECT_EQ(scratch.Read(L"file").substr(70'000, 3), "X12");
}

TEST_F(FileStream, TravelsWithItsHandle) {
  KivBasHandle file;
  ASSERT_OK(KivBasCreateFile(scratch.Write(L"file", "abc"), FILE_GENERIC_READ, 0, nullptr, file));
  stream.Adopt(std::move(file), Access::kRead);
  KivBasMemoryStream wire;
  Duplicator transfer;
  ASSERT_OK(stream.Serialize(wire, transfer, 0));
  ASSERT_OK(stream.Close());

  // The type, "file present", "section absent", the access, and 27 bytes of sizes and flags.
  std::string bytes(32, '?');
  ASSERT_OK(wire.ReadAt(0, bytes.data(), bytes.size()));
  // The first literal needs its explicit length of 5, since it contains zero bytes that would
  // otherwise end it. With the 27 zeros it fills the 32 bytes read.
  EXPECT_EQ(bytes, std::string("\4\0\1\0\1", 5) + std::string(27, '\0'));

  KivBasSerializableFileStream received;
  // Deserialize expects the reader to stand after the two-byte type, so the test skips it here.
  // Starting at 0, as further below, shifts all fields and gives BAS_E_CRC.
  ASSERT_OK(wire.Seek(2));
  ASSERT_OK(received.Deserialize(wire, transfer, 0));
  EXPECT_TRUE(received.CanRead() && !received.CanWrite());
  char text[4] = {};
  ASSERT_OK(received.Read(text, 3));
  EXPECT_STREQ(text, "abc");

  // In a 32-bit process this value does not fit a handle. It must be refused, because cutting it
  // down would leave 0.
  transfer.handles = {uint64_t{1} << 32};
  ASSERT_OK(wire.Seek(2));
  EXPECT_EQ(stream.Deserialize(wire, transfer, 0), BAS_E_VALUE_TOO_LARGE);
  ASSERT_OK(wire.Seek(0));
  EXPECT_EQ(stream.Deserialize(wire, transfer, 0), BAS_E_CRC);
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(FileStream, CarriesJsonAndTextFiles) {
  KivBasRefPtr<KivBasJsonParser> parser;
  ASSERT_OK(KivBasJsonParser::Create(parser));
  KivBasVariant value;
  ASSERT_OK(parser->ParseFile(scratch.Write(L"a.json", "{\"k\":\"\xC3\xA9\"}"), value));
  EXPECT_EQ(parser->ParseFile(scratch.Write(L"b.json", "\xEF\xBB\xBF{}"), value), BAS_E_INVALID_DATA);
  EXPECT_EQ(parser->ParseFile(path, value), BAS_E_FILE_NOT_FOUND);
  // The value still holds the first document, so the two failed parses left it alone.
  EXPECT_EQ(value[L"k"].Text(), L"\u00E9");

  // The new text is shorter than the old, which must leave no tail, and the line feed is written
  // as a carriage return and line feed.
  ASSERT_OK(KivBasWriteTextFile(scratch.Write(L"file", "a longer old text"), L"\u00E9\nb"));
  EXPECT_EQ(scratch.Read(L"file"), "\xC3\xA9\r\nb");
  KivBasString text;
  ASSERT_OK(KivBasReadTextFile(scratch.Write(L"file", "\xEF\xBB\xBF\xC3\xA9\r\nb"), text));
  // Reading drops the byte order mark, which the JSON parser above refuses, turns the line end
  // back into a line feed and ends the last line with one too.
  EXPECT_EQ(text, L"\u00E9\nb\n");
}

}  // namespace
