#include "base/streams/stream_values.h"
#include "system/files/file_stream.h"

namespace {

KivBasResult WriteHandle(KivBasStream& out, KivBasHandleTransfer& handles, const KivBasHandle& handle) {
  KIV_TRY(KivBasStreamWriteBool(out, handle.IsValid()));
  return handle ? handles.PutHandle(int64_t{reinterpret_cast<intptr_t>(handle.Get())}) : BAS_OK;
}

KivBasResult ReadHandle(KivBasStream& in, KivBasHandleTransfer& handles, KivBasHandle& handle) {
  bool present = false;
  KIV_TRY(KivBasStreamReadBool(in, present));
  uint64_t value = 0;
  if (present) KIV_TRY(handles.TakeHandle(value));
  if (value > UINT32_MAX) return BAS_E_VALUE_TOO_LARGE;
  handle.Reset(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)));
  return BAS_OK;
}

}  // namespace

KivBasResult KivBasSerializableFileStream::Serialize(KivBasStream& out, KivBasHandleTransfer& handles, uint32_t) {
  KIV_TRY(KivBasStreamWriteValue(out, KivBasStreamType::kFile));
  KIV_TRY(WriteHandle(out, handles, file_));
  KIV_TRY(WriteHandle(out, handles, section_));
  KIV_TRY(KivBasStreamWriteValue(out, static_cast<uint8_t>(access_)));
  KIV_TRY(KivBasStreamWriteValue(out, section_size_));
  KIV_TRY(KivBasStreamWriteValue(out, reserved_));
  KIV_TRY(KivBasStreamWriteBool(out, size_cacheable_));
  KIV_TRY(KivBasStreamWriteBool(out, size_known_));
  KIV_TRY(KivBasStreamWriteValue(out, cached_size_));
  return KivBasStreamWriteBool(out, async_);
}

KivBasResult KivBasSerializableFileStream::Deserialize(KivBasStream& in, KivBasHandleTransfer& handles, uint32_t) {
  // The stream opens only once all of its state has arrived.
  KivBasHandle file;
  KivBasHandle section;
  uint8_t access = 0;
  KIV_TRY(ReadHandle(in, handles, file));
  KIV_TRY(ReadHandle(in, handles, section));
  KIV_TRY(KivBasStreamReadValue(in, access));
  KIV_TRY(KivBasStreamReadValue(in, section_size_));
  KIV_TRY(KivBasStreamReadValue(in, reserved_));
  KIV_TRY(KivBasStreamReadBool(in, size_cacheable_));
  KIV_TRY(KivBasStreamReadBool(in, size_known_));
  KIV_TRY(KivBasStreamReadValue(in, cached_size_));
  KIV_TRY(KivBasStreamReadBool(in, async_));

  file_ = std::move(file);
  section_ = std::move(section);
  access_ = static_cast<KivBasFileAccess>(access & static_cast<uint8_t>(KivBasFileAccess::kReadWrite));
  return BAS_OK;
}
