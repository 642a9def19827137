#pragma once

#include <array>

#include "base/containers/byte_reader.h"
#include "base/streams/memory_stream.h"
#include "base/text/string.h"

enum class KivFmwCommMessageType : uint16_t {
  kSuccess = 1,
  kResult = 2,
  kHello = 4,
  kXK1Key = 5,
  kXK1K2Key = 6,
  kK1K2Key = 7,
  kEnvelope = 101,
  kRouterMessage = 101,
};

// Whatever crosses the pipe: a 16-bit type and a body. A message is a plain value. Reading one allocates no more than
// the bytes that are there, and bytes that end too early give the reader's own failure.
class KivFmwCommMessage {
 public:
  using Type = KivFmwCommMessageType;

  virtual ~KivFmwCommMessage() = default;

  KivBasResult Write(KivBasStream& stream) const;
  // Takes on whatever type it finds.
  KivBasResult Read(KivBasByteReader& reader);
  // One line for diagnostics, or none.
  virtual KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const;

  virtual KivBasResult WriteBody(KivBasStream& stream) const = 0;
  virtual KivBasResult ReadBody(KivBasByteReader& reader) = 0;

  Type GetType() const { return type_; }

 protected:
  explicit KivFmwCommMessage(Type type) : type_(type) {}

 private:
  Type type_;
};

class KivFmwCommSuccess final : public KivFmwCommMessage {
 public:
  KivFmwCommSuccess() : KivFmwCommMessage(Type::kSuccess) {}

  KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const override;
  KivBasResult WriteBody(KivBasStream& /*stream*/) const override { return BAS_OK; }
  KivBasResult ReadBody(KivBasByteReader& /*reader*/) override { return BAS_OK; }
};

class KivFmwCommResult final : public KivFmwCommMessage {
 public:
  explicit KivFmwCommResult(KivBasResult result = BAS_OK) : KivFmwCommMessage(Type::kResult), code(result) {}

  KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const override;
  KivBasResult WriteBody(KivBasStream& stream) const override;
  KivBasResult ReadBody(KivBasByteReader& reader) override { return reader.Read(code); }

  KivBasResult code;
};

class KivFmwCommHello final : public KivFmwCommMessage {
 public:
  static constexpr KivBasStringView kProtocolId = L"KivFmwAsyncCommProtocol";
  // A longer id is refused with BAS_E_BAD_LENGTH.
  static constexpr uint32_t kMaxIdLength = 256;

  KivFmwCommHello() : KivFmwCommMessage(Type::kHello) {}

  KivBasResult SetIdAndVersion(uint16_t new_version);

  KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const override;
  KivBasResult WriteBody(KivBasStream& stream) const override;
  KivBasResult ReadBody(KivBasByteReader& reader) override;

  KivBasString id;
  uint16_t version = 0;
  uint16_t flags = 0;
};

// The beginning of a Hello, which says how long the rest is. It can only be read.
class KivFmwCommPartialHello final : public KivFmwCommMessage {
 public:
  static constexpr uint32_t kSize = sizeof(Type) + sizeof(uint64_t);

  KivFmwCommPartialHello() : KivFmwCommMessage(Type::kHello) {}

  uint32_t RestSize() const { return id_length * sizeof(wchar_t) + 2 * sizeof(uint16_t); }

  KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const override;
  KivBasResult WriteBody(KivBasStream& /*stream*/) const override { return BAS_E_NOT_AVAILABLE; }
  KivBasResult ReadBody(KivBasByteReader& reader) override;

  uint32_t id_length = 0;
};

using KivFmwCommKey = std::array<uint8_t, 256>;

// One step of the key exchange. A block of another size than a key's is refused with BAS_E_BAD_LENGTH.
class KivFmwCommKeyMessage : public KivFmwCommMessage {
 public:
  KivBasResult Dump(KivBasStringView prefix, KivBasString& line) const override;
  KivBasResult WriteBody(KivBasStream& stream) const override;
  KivBasResult ReadBody(KivBasByteReader& reader) override;

  KivFmwCommKey block{};

 protected:
  KivFmwCommKeyMessage(Type type, const wchar_t* name) : KivFmwCommMessage(type), name_(name) {}

 private:
  const wchar_t* name_;
};

struct KivFmwCommXK1Key final : KivFmwCommKeyMessage {
  KivFmwCommXK1Key() : KivFmwCommKeyMessage(Type::kXK1Key, L"XK1Key") {}
};

struct KivFmwCommXK1K2Key final : KivFmwCommKeyMessage {
  KivFmwCommXK1K2Key() : KivFmwCommKeyMessage(Type::kXK1K2Key, L"XK1K2Key") {}
};

struct KivFmwCommK1K2Key final : KivFmwCommKeyMessage {
  KivFmwCommK1K2Key() : KivFmwCommKeyMessage(Type::kK1K2Key, L"K1K2Key") {}
};

using KivFmwCommMessageStream = KivBasMemoryStream;

// Carries one router message between two hosts, and ties a reply to its request.
class KivFmwCommEnvelope final : public KivFmwCommMessage {
 public:
  enum class Kind : uint32_t { kMessage, kReply };
  static constexpr uint32_t kNoId = 0;

  KivFmwCommEnvelope() : KivFmwCommMessage(Type::kEnvelope) {}

  void Swap(KivFmwCommEnvelope& other);
  KivBasResult ReadContent(KivFmwCommMessage& content) const;

  KivBasResult WriteBody(KivBasStream& stream) const override;
  KivBasResult ReadBody(KivBasByteReader& reader) override;

  Kind kind = Kind::kMessage;
  uint32_t id = kNoId;
  KivFmwCommMessageStream body;
};

// A request from one endpoint to another, or the reply to one.
class KivFmwRouterMessage final : public KivFmwCommMessage {
 public:
  KivFmwRouterMessage() : KivFmwCommMessage(Type::kRouterMessage) {}

  KivBasResult SetSource(KivBasStringView name) { return source.Assign(name); }
  KivBasResult SetTarget(KivBasStringView name) { return target.Assign(name); }
  KivBasResult SetPayload(KivBasByteView bytes) { return payload.Assign(bytes); }

  KivBasResult WriteBody(KivBasStream& stream) const override;
  KivBasResult ReadBody(KivBasByteReader& reader) override;

  KivBasString source;
  KivBasString target;
  uint32_t code = 0;
  KivBasByteVector payload;
  KivBasResult result = BAS_OK;
};

// Lengths travel in 64 bits. BAS_E_VALUE_TOO_LARGE for one that needs more than 32.
KivBasResult KivFmwReadLength(KivBasByteReader& reader, uint32_t& length);
