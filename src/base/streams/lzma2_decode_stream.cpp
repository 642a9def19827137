#include "base/streams/lzma2_decode_stream.h"

#include "base/containers/byte_view.h"
#include "base/native/windows.h"

#include <Lzma2Dec.h>

namespace {

constexpr ISzAlloc kAllocator{
    [](ISzAllocPtr, size_t size) { return KivBasAllocate(size, 1); },
    [](ISzAllocPtr, void* block) { KivBasFree(block); },
};

constexpr uint8_t kLargestProperty = 40;
// The decoder's probabilities: LZMA2 allows no more than 4 for lc and lp together, so 1846 + (0x300 << 4) of 2 bytes.
constexpr uint64_t kLargestState = 32 << 10;

// The dictionary sizes of LZMA2's property bytes: 4 KiB, 6 KiB, 8 KiB, 12 KiB and so on, and for 40 4 GiB less a byte.
uint64_t DictionarySize(uint8_t property) {
  return property >= kLargestProperty ? UINT32_MAX : uint64_t{2U | (property & 1U)} << (property / 2 + 11);
}

// No match reaches back past the start of the output, so a dictionary that holds all of it serves as well as the
// larger one that the data may ask for. A byte that the format refuses stays as it is.
uint8_t PropertyFor(uint8_t property, uint64_t most_output) {
  if (property > kLargestProperty) return property;
  uint8_t smallest = 0;
  while (smallest < property && DictionarySize(smallest) < most_output) ++smallest;
  return smallest;
}

KivBasResult ResultFromSdk(SRes status) {
  if (status == SZ_OK) return BAS_OK;
  return status == SZ_ERROR_MEM ? BAS_E_OUTOFMEMORY : BAS_E_DECODE_FAILED;
}

}  // namespace

// The SDK's state for one attachment, and the input that it has not taken yet.
class KivBasLzma2DecodeStream::Decoder {
 public:
  explicit Decoder(KivBasStream& inner) : inner_(inner) { Lzma2Dec_Construct(&state_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() { Lzma2Dec_Free(&state_, &kAllocator); }

  KivBasResult Initialize(uint32_t buffer_size, uint64_t most_output) {
    KIV_TRY(buffer_.Resize(buffer_size));
    uint8_t property = 0;
    KIV_TRY(inner_.Read(&property, sizeof property));
    KIV_TRY(ResultFromSdk(Lzma2Dec_Allocate(&state_, PropertyFor(property, most_output), &kAllocator)));
    Lzma2Dec_Init(&state_);
    return BAS_OK;
  }

  KivBasResult Decode(uint8_t* output, uint32_t wanted, uint32_t& produced) {
    if (end_reported_) return BAS_OK;
    while (produced < wanted) {
      // The decoder goes first even with no input, because it may still hold output.
      SizeT output_size = wanted - produced;
      SizeT input_size = window_.Size();
      ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
      KIV_TRY(ResultFromSdk(Lzma2Dec_DecodeToBuf(&state_, output + produced, &output_size, window_.Data(), &input_size,
                                                 LZMA_FINISH_ANY, &status)));
      produced += output_size;
      window_ = {window_.Data() + input_size, window_.Size() - input_size};
      if (output_size > 0 || input_size > 0) continue;

      if (status != LZMA_STATUS_FINISHED_WITH_MARK && window_.IsEmpty()) {
        KIV_TRY(FillWindow());
        if (!window_.IsEmpty()) continue;
      }
      end_reported_ = true;
      return BAS_S_PARTIAL_DATA;
    }
    return BAS_OK;
  }

 private:
  // The window stays empty at the end of the input.
  KivBasResult FillWindow() {
    uint32_t count = 0;
    const KivBasResult read = inner_.Read(buffer_.Data(), buffer_.Size(), &count);
    if (read == BAS_E_END_OF_DATA) return BAS_OK;
    KIV_TRY(read);
    window_ = {buffer_.Data(), count};
    return BAS_OK;
  }

  KivBasStream& inner_;
  CLzma2Dec state_{};
  KivBasByteVector buffer_;
  KivBasByteView window_;
  bool end_reported_ = false;
};

KivBasLzma2DecodeStream::KivBasLzma2DecodeStream() = default;

KivBasLzma2DecodeStream::~KivBasLzma2DecodeStream() = default;

KivBasResult KivBasLzma2DecodeStream::Attach(KivBasStream& inner, uint32_t buffer_size, uint64_t most_output) {
  Detach();
  if (&inner == this || buffer_size == 0) return BAS_E_INVALIDARG;
  KivBasOwnerPtr<Decoder> decoder;
  KIV_TRY(decoder.Create(inner));
  KIV_TRY(decoder->Initialize(buffer_size, most_output));
  decoder_ = std::move(decoder);
  return BAS_OK;
}

uint64_t KivBasLzma2DecodeStream::MemoryFor(uint32_t buffer_size, uint64_t most_output) {
  return DictionarySize(PropertyFor(kLargestProperty, most_output)) + kLargestState + buffer_size;
}

void KivBasLzma2DecodeStream::Detach() { decoder_.Reset(); }

KivBasResult KivBasLzma2DecodeStream::Decode(void* buffer, uint32_t& count) {
  const uint32_t wanted = std::exchange(count, 0);
  if (!decoder_) return BAS_E_NOT_INITIALIZED;
  return decoder_->Decode(static_cast<uint8_t*>(buffer), wanted, count);
}

KivBasResult KivBasLzma2DecodeStream::Read(void* buffer, uint32_t size, uint32_t* done,
                                           KivBasStreamOperation* operation) {
  if (done) *done = 0;
  if (operation) return BAS_E_STREAM_FLAGS;
  uint32_t count = size;
  const KivBasResult result = Decode(buffer, count);
  if (done) *done = count;
  return Succeeded(result) && !done && count < size ? BAS_E_END_OF_DATA : result;
}
