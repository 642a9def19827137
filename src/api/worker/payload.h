#pragma once

// How the fields of a request travel between the engine and the worker. Numbers are little-endian and a flag is one
// byte. A text is a 64-bit count and that many UTF-16 units, and a list a 64-bit count and that many texts.

#include <type_traits>

#include "base/containers/byte_reader.h"
#include "base/guid.h"
#include "base/streams/stream_values.h"

// Appends fields to a stream, which must outlive it.
class KivSetupPayloadWriter {
 public:
  explicit KivSetupPayloadWriter(KivBasStream& payload) : payload_(payload) {}

  KivBasResult operator()(const auto&... fields) {
    KivBasResult result = BAS_OK;
    return (Failed(result = Write(fields)) || ...) ? result : BAS_OK;
  }

 private:
  template <KivBasStreamValue Number>
  KivBasResult Write(Number number) {
    return KivBasStreamWriteValue(payload_, number);
  }
  KivBasResult Write(bool flag) { return KivBasStreamWriteBool(payload_, flag); }
  KivBasResult Write(const KivBasGuid& id) { return payload_.Write(id.bytes, sizeof(id.bytes)); }
  KivBasResult Write(const KivBasString& text) { return KivBasStreamWriteString(payload_, text); }
  KivBasResult Write(const KivBasStringVector& texts);

  KivBasStream& payload_;
};

// Takes fields off the front of a payload, which must outlive it. A payload that holds less than a field or a count
// promises gives BAS_E_END_OF_DATA before anything is allocated, and a count beyond 32 bits BAS_E_INVALID_DATA.
class KivSetupPayloadReader {
 public:
  explicit KivSetupPayloadReader(KivBasByteView payload) : bytes_(payload, BAS_E_END_OF_DATA) {}

  KivBasResult operator()(auto&... fields) {
    KivBasResult result = BAS_OK;
    return (Failed(result = Read(fields)) || ...) ? result : BAS_OK;
  }

 private:
  template <KivBasStreamValue Number>
  KivBasResult Read(Number& number) {
    return bytes_.Read(number);
  }
  KivBasResult Read(bool& flag);
  KivBasResult Read(KivBasGuid& id) { return bytes_.Read(id); }
  KivBasResult Read(KivBasString& text);
  KivBasResult Read(KivBasStringVector& texts);
  KivBasResult ReadCount(uint64_t& count);

  KivBasByteReader bytes_;
};

// A record names its fields once, in their order on the wire, in a static function Fields.
template <typename Record>
KivBasResult KivSetupWritePayload(const Record& record, KivBasStream& payload) {
  return Record::Fields(record, KivSetupPayloadWriter(payload));
}

template <typename Record>
KivBasResult KivSetupReadPayload(KivBasByteView payload, Record& record) {
  return Record::Fields(record, KivSetupPayloadReader(payload));
}
