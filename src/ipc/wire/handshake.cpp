#include "ipc/wire/handshake.h"

#include "base/random.h"
#include "base/xor_buffers.h"

namespace {

using Type = KivFmwCommMessageType;

KivBasResult ReadExpected(KivBasByteView input, KivFmwCommMessage& message) {
  KivBasByteReader reader(input, FMW_E_MORE_DATA_NEEDED);
  Type type{};
  KIV_TRY(reader.Read(type));
  return type == message.GetType() ? message.ReadBody(reader) : FMW_E_UNEXPECTED_MESSAGE;
}

KivBasResult SendReply(KivBasResult result, KivBasStream& output) {
  return result == BAS_OK ? KivFmwCommSuccess().Write(output) : KivFmwCommResult(result).Write(output);
}

template <typename KeyMessage>
KivBasResult SendKey(const KivFmwCommKey& block, KivBasStream& output) {
  KeyMessage message;
  message.block = block;
  return message.Write(output);
}

KivFmwCommKey RandomKey() {
  KivFmwCommKey key;
  BasRandomFill(key.data(), key.size());
  return key;
}

KivFmwCommKey Xor(KivFmwCommKey a, const KivFmwCommKey& b) {
  BasXorBuffers(a.data(), b.data(), a.size());
  return a;
}

}  // namespace

void KivFmwCommHandshake::Reset() {
  version_ = initial_version_;
  key_stream_.Reset();
}

KivBasResult KivFmwCommHandshake::CreateKeyStream(const KivFmwCommKey& read_key, const KivFmwCommKey& write_key) {
  KivBasRefPtr<KivFmwSessionKeyStream> stream;
  KIV_TRY(stream.Create());
  KIV_TRY(stream->Keys().SetReadKey(read_key));
  KIV_TRY(stream->Keys().SetWriteKey(write_key));
  key_stream_ = stream;
  return BAS_OK;
}

void KivFmwCommServerHandshake::Reset() {
  KivFmwCommHandshake::Reset();
  step_ = Step::kAwaitHello;
  k2_ = {};
}

uint32_t KivFmwCommServerHandshake::BytesNeeded() const {
  return step_ == Step::kAwaitHello ? KivFmwCommPartialHello::kSize : hello_beginning_.RestSize();
}

KivBasResult KivFmwCommServerHandshake::Process(KivBasByteView input, bool& produced, KivBasStream& output) {
  produced = false;
  switch (step_) {
    case Step::kAwaitHello:
      KIV_TRY(ReadExpected(input, hello_beginning_));
      step_ = Step::kAwaitRestOfHello;
      return FMW_E_MORE_DATA_NEEDED;
    case Step::kAwaitRestOfHello:
      KIV_TRY(AnswerHello(input, output));
      break;
    case Step::kAwaitXK1:
      KIV_TRY(AnswerXK1(input, output));
      break;
    case Step::kAwaitK1K2:
      return TakeK1K2(input);
    case Step::kFinished:
      return BAS_OK;
  }
  produced = true;
  return BAS_OK;
}

KivBasResult KivFmwCommServerHandshake::AnswerHello(KivBasByteView input, KivBasStream& output) {
  KivFmwCommHello hello;
  KIV_TRY(ReadExpected(input, hello));
  const KivBasResult verdict = JudgeHello(hello);
  if (verdict == BAS_OK) version_ = hello.version;
  step_ = verdict == BAS_OK ? Step::kAwaitXK1 : Step::kAwaitHello;
  return SendReply(verdict, output);
}

KivBasResult KivFmwCommServerHandshake::JudgeHello(const KivFmwCommHello& hello) const {
  const KivBasStringView up_to_first_nul = hello.id.CStr();
  if (up_to_first_nul != KivFmwCommHello::kProtocolId) return FMW_E_WRONG_PROTOCOL;
  return hello.version > version_ ? FMW_E_WRONG_VERSION : BAS_OK;
}

KivBasResult KivFmwCommServerHandshake::AnswerXK1(KivBasByteView input, KivBasStream& output) {
  KivFmwCommXK1Key xk1;
  KIV_TRY(ReadExpected(input, xk1));
  k2_ = RandomKey();
  step_ = Step::kAwaitK1K2;
  return SendKey<KivFmwCommXK1K2Key>(Xor(xk1.block, k2_), output);
}

KivBasResult KivFmwCommServerHandshake::TakeK1K2(KivBasByteView input) {
  KivFmwCommK1K2Key k1k2;
  KIV_TRY(ReadExpected(input, k1k2));
  step_ = Step::kFinished;
  return CreateKeyStream(Xor(k1k2.block, k2_), k2_);
}

void KivFmwCommClientHandshake::Reset() {
  KivFmwCommHandshake::Reset();
  step_ = Step::kIdle;
  k1_ = xk1_ = {};
}

uint32_t KivFmwCommClientHandshake::BytesNeeded() const {
  return step_ == Step::kAwaitAnswer ? sizeof(Type) : sizeof(KivBasResult);
}

KivBasResult KivFmwCommClientHandshake::Start(KivBasStream& output) {
  KivFmwCommHello hello;
  KIV_TRY(hello.SetIdAndVersion(version_));
  step_ = Step::kAwaitAnswer;
  return hello.Write(output);
}

KivBasResult KivFmwCommClientHandshake::Process(KivBasByteView input, bool& produced, KivBasStream& output) {
  produced = false;
  if (step_ == Step::kIdle || step_ == Step::kFinished) return BAS_OK;
  if (step_ == Step::kAwaitXK1K2) {
    KIV_TRY(AnswerXK1K2(input, output));
  } else {
    KivBasResult code = BAS_OK;
    KIV_TRY(ReadReply(input, code));
    KIV_TRY(ProcessResult(code, output));
  }
  produced = true;
  return BAS_OK;
}

KivBasResult KivFmwCommClientHandshake::ReadReply(KivBasByteView input, KivBasResult& code) {
  Type type{};
  KIV_TRY(KivBasByteReader(input, FMW_E_BAD_MESSAGE).Read(type));
  if (type != Type::kResult) return type == Type::kSuccess ? BAS_OK : FMW_E_BAD_MESSAGE;
  step_ = Step::kAwaitResultCode;
  KivFmwCommResult result;
  KIV_TRY(ReadExpected(input, result));
  code = result.code;
  return BAS_OK;
}

KivBasResult KivFmwCommClientHandshake::ProcessResult(KivBasResult code, KivBasStream& output) {
  if (code == FMW_E_WRONG_VERSION && version_ != 0) {
    --version_;
    return Start(output);
  }
  KIV_TRY(code);
  k1_ = RandomKey();
  xk1_ = Xor(RandomKey(), k1_);
  step_ = Step::kAwaitXK1K2;
  return SendKey<KivFmwCommXK1Key>(xk1_, output);
}

KivBasResult KivFmwCommClientHandshake::AnswerXK1K2(KivBasByteView input, KivBasStream& output) {
  KivFmwCommXK1K2Key xk1k2;
  KIV_TRY(ReadExpected(input, xk1k2));
  const KivFmwCommKey k2 = Xor(xk1k2.block, xk1_);
  KIV_TRY(CreateKeyStream(k2, k1_));
  step_ = Step::kFinished;
  return SendKey<KivFmwCommK1K2Key>(Xor(k1_, k2), output);
}
