#pragma once

#include "ipc/results.h"
#include "ipc/wire/key_stream.h"
#include "ipc/wire/messages.h"

// One side's part in opening a connection: the client's Hello and the answer to it fix the version, and three more
// messages give both sides the two session keys. It does no I/O: its protocol handler feeds it and sends what it
// writes.
class KivFmwCommHandshake {
 public:
  static constexpr uint16_t kCurrentVersion = 1;

  virtual ~KivFmwCommHandshake() = default;

  // The version that a client proposes, or the highest that a server takes.
  void SetVersion(uint16_t version) { version_ = initial_version_ = version; }
  virtual void Reset();

  virtual KivBasResult Start(KivBasStream& output) = 0;
  // `input` is all that has come of the next message; FMW_E_MORE_DATA_NEEDED asks for it again with more.
  virtual KivBasResult Process(KivBasByteView input, bool& produced, KivBasStream& output) = 0;

  // How many bytes to read next, until the version is established and the chunks say so themselves.
  virtual uint32_t BytesNeeded() const = 0;
  bool IsFinished() const { return static_cast<bool>(key_stream_); }
  virtual bool IsVersionEstablished() const = 0;
  uint16_t GetVersion() const { return version_; }
  KivBasRefPtr<KivFmwSessionKeyStream> GetKeyStream() const { return key_stream_; }

 protected:
  KivBasResult CreateKeyStream(const KivFmwCommKey& read_key, const KivFmwCommKey& write_key);

  uint16_t version_ = kCurrentVersion;

 private:
  uint16_t initial_version_ = kCurrentVersion;
  KivBasRefPtr<KivFmwSessionKeyStream> key_stream_;
};

class KivFmwCommServerHandshake final : public KivFmwCommHandshake {
 public:
  void Reset() override;
  KivBasResult Start(KivBasStream& /*output*/) override { return BAS_E_NOT_AVAILABLE; }
  KivBasResult Process(KivBasByteView input, bool& produced, KivBasStream& output) override;
  uint32_t BytesNeeded() const override;
  bool IsVersionEstablished() const override { return step_ >= Step::kAwaitXK1; }

 private:
  enum class Step { kAwaitHello, kAwaitRestOfHello, kAwaitXK1, kAwaitK1K2, kFinished };

  KivBasResult AnswerHello(KivBasByteView input, KivBasStream& output);
  KivBasResult JudgeHello(const KivFmwCommHello& hello) const;
  KivBasResult AnswerXK1(KivBasByteView input, KivBasStream& output);
  KivBasResult TakeK1K2(KivBasByteView input);

  Step step_ = Step::kAwaitHello;
  KivFmwCommPartialHello hello_beginning_;
  KivFmwCommKey k2_{};
};

class KivFmwCommClientHandshake final : public KivFmwCommHandshake {
 public:
  void Reset() override;
  KivBasResult Start(KivBasStream& output) override;
  KivBasResult Process(KivBasByteView input, bool& produced, KivBasStream& output) override;
  uint32_t BytesNeeded() const override;
  bool IsVersionEstablished() const override { return step_ >= Step::kAwaitXK1K2; }

 private:
  enum class Step { kIdle, kAwaitAnswer, kAwaitResultCode, kAwaitXK1K2, kFinished };

  KivBasResult ReadReply(KivBasByteView input, KivBasResult& code);
  KivBasResult ProcessResult(KivBasResult code, KivBasStream& output);
  KivBasResult AnswerXK1K2(KivBasByteView input, KivBasStream& output);

  Step step_ = Step::kIdle;
  KivFmwCommKey k1_{};
  KivFmwCommKey xk1_{};
};
