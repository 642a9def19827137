/*
 * Checks the classes that wrap one stream as another, and the mapped views that pass through them.
 * RoundTrip wraps a memory stream twice, and the shared contract test must hold at the far end.
 * WatchedStream writes its deletion and each flush and unmap into a string, so tests can compare
 * the exact order of events.
 */
#include "base/streams/exported_stream_adapter.h"
#include "base/streams/seekable_stream_ref.h"
#include "base/streams/stream_ref.h"
#include "tests/support/results.h"
#include "tests/support/stream_contract.h"
#include "tests/support/streams.h"

namespace {

using namespace std::string_literals;
using enum KivBasViewAccess;

// A memory stream seen through both adapters.
struct RoundTrip {
  // The order of these members matters: each later one refers to the one before, so it must be
  // built after it and destroyed first.
  KivBasMemoryStream memory;
  KivBasStreamRef exported{memory};
  KivBasExportedStreamAdapter adapter{exported};
};

// Both calls fail, so a serialisation that tried to move a handle could not succeed.
struct NoHandles : KivBasHandleTransfer {
  KivBasResult TakeHandle(uint64_t&) override { return BAS_E_FAIL; }
  KivBasResult PutHandle(uint64_t) override { return BAS_E_FAIL; }
};

// Writes down what happens to it and to its views.
class WatchedStream : public KivBasMemoryStream {
 public:
  explicit WatchedStream(std::string& events) : events_(events) {}
  ~WatchedStream() override { events_ += "deleted "; }

  KivBasResult MapView(uint64_t offset, uint32_t size, KivBasViewAccess access, KivBasStreamViewHolder& view) override {
    // The mapping covers offsets 100 to 103 of the stream, whatever offset is asked for. The view
    // must work out its own place in it.
    return view.Attach(new View(*this, {mapped_, 100, sizeof mapped_}, offset, size, access));
  }

  KivBasResult flush_result = BAS_OK;

 private:
  struct View : KivBasStreamView {
    View(WatchedStream& owner, const KivBasMapping& mapping, uint64_t offset, uint32_t size, KivBasViewAccess access)
        : KivBasStreamView(mapping, offset, size, access), stream(owner) {}
    KivBasResult Flush() override {
      stream.events_ += "flush ";
      return stream.flush_result;
    }
    KivBasResult Unmap() override {
      stream.events_ += "unmap ";
      return BAS_OK;
    }
    WatchedStream& stream;
  };

  std::string& events_;
  uint8_t mapped_[4] = {10, 11, 12, 13};
};

TEST(StreamAdapters, KeepTheContractThereAndBack) {
  RoundTrip trip;
  ExpectSeekableStreamContract(trip.adapter);

  KivBasStreamInfoPtr view;
  ASSERT_OK(trip.exported.MapView(14, 20, kReadWrite, view));
  // The contract test leaves 15 bytes, so a view at 14 that asks for 20 gets 1. Its address lies
  // in the memory stream itself, which shows that no copy was made on the way.
  EXPECT_TRUE(view->GetSize() == 1 && view->ReachesEnd() && view->GetData() == trip.memory.Data() + 14);

  struct : KivBasStreamOperation {
  } operation;
  // An operation is refused before anything is written, hence the unchanged size.
  EXPECT_EQ(trip.adapter.Write("x", 1, nullptr, &operation), BAS_E_STREAM_FLAGS);
  EXPECT_EQ(trip.memory.Size(), 15u);
}

TEST(SeekableStreamRef, KeepsTheContractWithAPositionOfItsOwn) {
  KivBasMemoryStream memory;
  KivBasSeekableStreamRef reference(memory);
  ExpectSeekableStreamContract(reference);
  char first = 0;
  // The inner stream still stands at its start after all the reads and seeks made through the
  // reference.
  EXPECT_OK(memory.Read(&first, 1));
  EXPECT_EQ(first, '0');
}

TEST(SequentialStreamRef, HasNoRandomAccess) {
  KivBasMemoryStream memory;
  KivBasSequentialStreamRef reference(memory);
  uint64_t size = 0;
  EXPECT_OK(reference.Write("abc", 3));
  EXPECT_EQ(reference.GetSize(size), BAS_E_NOT_SUPPORTED);
  EXPECT_EQ(reference.Seek(0, KivBasSeekOrigin::kBegin), BAS_E_NOT_SUPPORTED);
}

TEST(StreamRef, DeletesOnlyAStreamThatItOwnsAndOnlyOnce) {
  std::string events;
  auto* stream = new WatchedStream(events);
  // Without the ownership argument the reference does not delete the stream, so it can be handed
  // to an owner next.
  KivBasStreamRef(*stream).Dispose();
  EXPECT_EQ(events, "");
  KivBasStreamRef owner(*stream, KivBasStreamOwnership::kOwned);
  owner.Dispose();
  owner.Dispose();
  EXPECT_EQ(events, "deleted ");
  EXPECT_FALSE(owner.IsOpen());
}

TEST(StreamView, IsFlushedUnlessReadOnlyAndKeptWhenThatFails) {
  std::string events;
  WatchedStream stream(events);
  KivBasStreamViewHolder view;
  ASSERT_OK(BasStreamRemapView(stream, 100, 0, kReadOnly, view));
  ASSERT_OK(BasStreamRemapView(stream, 100, 0, kReadWrite, view));
  stream.flush_result = BAS_E_DISK_FULL;
  EXPECT_EQ(view.Reset(), BAS_E_DISK_FULL);
  stream.flush_result = BAS_OK;
  EXPECT_EQ(BasStreamRemapView(stream, 104, 0, kReadOnly, view), BAS_E_END_OF_DATA);
  EXPECT_FALSE(view);
  // The read-only view is unmapped without a flush. The failed Reset flushes and keeps the view,
  // so the next remap flushes again and then unmaps it. The last unmap is for the view at 104,
  // just past the mapping's end.
  EXPECT_EQ(events, "unmap flush flush unmap unmap ");
}

TEST(StreamView, KeepsItsPlaceAndIsUnmappedThroughBothAdapters) {
  std::string events;
  WatchedStream stream(events);
  KivBasStreamRef exported(stream);
  KivBasStreamViewHolder view;
  // Offsets 102 and 103 remain, so 2 of the 5 bytes are mapped. The adapter is a temporary, and
  // the view outlives it.
  EXPECT_EQ(KivBasExportedStreamAdapter(exported).MapView(102, 5, kReadOnly, view), BAS_S_PARTIAL_DATA);
  EXPECT_TRUE(view->size() == 2 && view->data()[0] == 12);
  EXPECT_OK(view.Reset());
  EXPECT_EQ(events, "unmap ");
}

TEST(StreamAdapters, CarryASerialisedMemoryStream) {
  RoundTrip sender, receiver;
  KivBasMemoryStream wire;
  NoHandles handles;
  EXPECT_OK(sender.memory.Write("abc", 3));
  EXPECT_FALSE(sender.adapter.CanSerialize(7));
  EXPECT_OK(sender.adapter.Serialize(wire, handles, 7));
  // The type takes two bytes and the size eight, both with the low byte first, and then the
  // content follows.
  EXPECT_EQ(ContentOf(wire), "\7\0\3\0\0\0\0\0\0\0abc"s);

  EXPECT_OK(receiver.memory.Write("older", 5));
  // Deserialize is given the type as an argument, so the wire must already stand behind it.
  EXPECT_OK(wire.Seek(sizeof(KivBasStreamType)));
  EXPECT_OK(receiver.adapter.Deserialize(wire, handles, 7));
  // The position is back at 0, so A replaces the a, and nothing of the older content is left.
  EXPECT_OK(receiver.memory.Write("A", 1));
  EXPECT_EQ(ContentOf(receiver.memory), "Abc");
  EXPECT_TRUE(receiver.adapter.CanSerialize(7));
  EXPECT_FALSE(receiver.adapter.CanSerialize(6));
}

}  // namespace
