#include "ipc/wire/messages.h"

#include "base/streams/stream_values.h"

namespace {

KivBasResult ReadBlock(KivBasByteReader& reader, KivBasByteView& bytes) {
  uint32_t length = 0;
  KIV_TRY(KivFmwReadLength(reader, length));
  return reader.ReadBytes(length, bytes);
}

KivBasResult ReadText(KivBasByteReader& reader, KivBasString& text) {
  uint32_t length = 0;
  KIV_TRY(KivFmwReadLength(reader, length));
  return reader.ReadWideText(length, text);
}

}  // namespace

KivBasResult KivFmwReadLength(KivBasByteReader& reader, uint32_t& length) {
  uint32_t high = 0;
  KIV_TRY(reader.Read(length, high));
  return high == 0 ? BAS_OK : BAS_E_VALUE_TOO_LARGE;
}

KivBasResult KivFmwCommMessage::Write(KivBasStream& stream) const {
  KIV_TRY(KivBasStreamWriteValue(stream, type_));
  return WriteBody(stream);
}

KivBasResult KivFmwCommMessage::Read(KivBasByteReader& reader) {
  Type type{};
  KIV_TRY(reader.Read(type));
  KIV_TRY(ReadBody(reader));
  type_ = type;
  return BAS_OK;
}

KivBasResult KivFmwCommMessage::Dump(KivBasStringView /*prefix*/, KivBasString& line) const {
  line.Clear();
  return BAS_OK;
}

KivBasResult KivFmwCommSuccess::Dump(KivBasStringView prefix, KivBasString& line) const {
  return line.Format(L"%sSuccess.", prefix);
}

KivBasResult KivFmwCommResult::Dump(KivBasStringView prefix, KivBasString& line) const {
  return line.Format(L"%sResult 0x%08x", prefix, code);
}

KivBasResult KivFmwCommResult::WriteBody(KivBasStream& stream) const { return KivBasStreamWriteValue(stream, code); }

KivBasResult KivFmwCommHello::SetIdAndVersion(uint16_t new_version) {
  version = new_version;
  flags = 0;
  return id.Assign(kProtocolId);
}

KivBasResult KivFmwCommHello::Dump(KivBasStringView prefix, KivBasString& line) const {
  return line.Format(L"%sHello, id=%s, version=%d, flags=%d.", prefix, id, version, flags);
}

KivBasResult KivFmwCommHello::WriteBody(KivBasStream& stream) const {
  KIV_TRY(KivBasStreamWriteString(stream, id));
  KIV_TRY(KivBasStreamWriteValue(stream, version));
  return KivBasStreamWriteValue(stream, flags);
}

KivBasResult KivFmwCommHello::ReadBody(KivBasByteReader& reader) {
  KivFmwCommPartialHello beginning;
  KivBasString new_id;
  KIV_TRY(beginning.ReadBody(reader));
  KIV_TRY(reader.ReadWideText(beginning.id_length, new_id));
  KIV_TRY(reader.Read(version, flags));
  id = std::move(new_id);
  return BAS_OK;
}

KivBasResult KivFmwCommPartialHello::Dump(KivBasStringView prefix, KivBasString& line) const {
  return line.Format(L"%sPartialHello", prefix);
}

KivBasResult KivFmwCommPartialHello::ReadBody(KivBasByteReader& reader) {
  KIV_TRY(KivFmwReadLength(reader, id_length));
  return id_length <= KivFmwCommHello::kMaxIdLength ? BAS_OK : BAS_E_BAD_LENGTH;
}

KivBasResult KivFmwCommKeyMessage::Dump(KivBasStringView prefix, KivBasString& line) const {
  return line.Format(L"%s%s, length=%p.", prefix, name_, block.size());
}

KivBasResult KivFmwCommKeyMessage::WriteBody(KivBasStream& stream) const {
  return KivBasStreamWriteBlob(stream, block);
}

KivBasResult KivFmwCommKeyMessage::ReadBody(KivBasByteReader& reader) {
  uint32_t length = 0;
  KIV_TRY(KivFmwReadLength(reader, length));
  return length == block.size() ? reader.Read(block) : BAS_E_BAD_LENGTH;
}

void KivFmwCommEnvelope::Swap(KivFmwCommEnvelope& other) {
  std::swap(kind, other.kind);
  std::swap(id, other.id);
  body.Swap(other.body);
}

KivBasResult KivFmwCommEnvelope::ReadContent(KivFmwCommMessage& content) const {
  KivBasByteReader reader(body.Bytes(), BAS_E_END_OF_DATA);
  return content.Read(reader);
}

KivBasResult KivFmwCommEnvelope::WriteBody(KivBasStream& stream) const {
  KIV_TRY(KivBasStreamWriteValue(stream, kind));
  KIV_TRY(KivBasStreamWriteValue(stream, id));
  return KivBasStreamWriteBlob(stream, body.Bytes());
}

KivBasResult KivFmwCommEnvelope::ReadBody(KivBasByteReader& reader) {
  KivBasByteView bytes;
  KIV_TRY(reader.Read(kind, id));
  KIV_TRY(ReadBlock(reader, bytes));
  body.Reset();
  return body.Write(bytes.Data(), bytes.Size());
}

KivBasResult KivFmwRouterMessage::WriteBody(KivBasStream& stream) const {
  KIV_TRY(KivBasStreamWriteString(stream, source));
  KIV_TRY(KivBasStreamWriteString(stream, target));
  KIV_TRY(KivBasStreamWriteValue(stream, code));
  KIV_TRY(KivBasStreamWriteBlob(stream, payload));
  return KivBasStreamWriteValue(stream, result);
}

KivBasResult KivFmwRouterMessage::ReadBody(KivBasByteReader& reader) {
  KivBasByteView bytes;
  KIV_TRY(ReadText(reader, source));
  KIV_TRY(ReadText(reader, target));
  KIV_TRY(reader.Read(code));
  KIV_TRY(ReadBlock(reader, bytes));
  KIV_TRY(SetPayload(bytes));
  return reader.Read(result);
}
