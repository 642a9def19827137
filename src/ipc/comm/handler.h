#pragma once

#include "ipc/async/connection.h"
#include "ipc/wire/chunks.h"
#include "ipc/wire/handshake.h"

// Speaks the comm protocol over one connection: connects if it is the client, runs the handshake, and then moves whole
// messages for the class derived from it. Any failure closes the connection. Only WakeUp may be called from another
// thread than the dispatcher's.
class KivFmwCommHandler : public KivFmwAsyncHandler {
 public:
  KivBasResult InitializeHandler() { return wake_up_.Create(KivBasEventReset::kAuto); }

  void OnRequestCompleted(KivFmwAsyncRequest* request) override;
  void HandleConnectionManagerChange() override;
  void OnClosed(KivBasResult result) override { OnDisconnected(result); }
  void SetConnectionManager(KivFmwAsyncConnection* manager) override { manager_ = manager; }

 protected:
  enum class Side { kServer, kClient };

  // The handshake is a member of the derived class, so it is not touched here yet.
  KivFmwCommHandler(Side side, KivFmwCommHandshake& handshake) : side_(side), handshake_(handshake) {}

  // FMW_E_MORE_DATA_NEEDED when the bytes are not the whole message.
  virtual KivBasResult OnProtocolMessage(KivBasByteView message) = 0;
  virtual KivBasResult OnProtocolMessageSent() = 0;
  virtual KivBasResult OnProtocolInitialized() = 0;
  virtual KivBasResult OnWokenUp() = 0;
  virtual void OnDisconnected(KivBasResult result) = 0;
  virtual KivBasResult OnTimerExpired(uint32_t /*value*/) { return BAS_OK; }
  virtual KivBasResult OnConnectionManagerChanged() { return BAS_E_NOT_AVAILABLE; }
  virtual void Log(const wchar_t* /*text*/) {}

  // The client's hooks. When OnConnectFailed succeeds it has connected again, or started the timer for OnRetryTimer.
  virtual KivBasResult StartConnect() { return BAS_E_NOT_AVAILABLE; }
  virtual KivBasResult OnConnectFailed(KivBasResult /*result*/) { return BAS_E_NOT_AVAILABLE; }
  virtual KivBasResult OnRetryTimer() { return BAS_E_NOT_AVAILABLE; }
  virtual void ResetConnectState() {}
  // Is asked before a byte is sent to the server.
  virtual KivBasResult CheckServer(KivFmwStreamExtension& /*stream*/) { return BAS_OK; }

  KivBasResult ScheduleConnect();
  KivBasResult ScheduleTimer(int32_t delay_ms, uint32_t value);
  KivBasResult ScheduleChunkRead();
  KivBasResult ScheduleMessage(const KivFmwCommMessage& message);
  // OnWokenUp comes once the wait is armed and WakeUp has been called, in whichever order.
  KivBasResult ArmWakeUp();
  KivBasResult WakeUp() { return wake_up_.Set(); }
  bool IsIdle() const;
  void CloseWithError(KivBasResult result);

 private:
  enum class State { kCreated, kConnecting, kHandshake, kVersionEstablished, kWorking };

  KivBasResult Begin();
  KivBasResult OnConnectStep(KivFmwAsyncRequest& request);
  KivBasResult BeginClientHandshake();
  KivBasResult OnProtocolStep(KivFmwAsyncRequest& request);

  KivBasResult OnRawRead();
  KivBasResult OnRawWritten();
  KivBasResult OnChunkRead();
  KivBasResult OnChunkWritten();
  KivBasResult OnKeyMessage();
  KivBasResult OnWorkingMessage();
  KivBasResult OnWakeUp();
  KivBasResult ProcessHandshake(bool& produced);
  KivBasResult FinishHandshake();
  KivBasResult ResumeIfIdle();

  void EstablishVersion(const wchar_t* text);
  KivBasResult ScheduleRawRead(const wchar_t* prepare_text, const wchar_t* submit_text);
  KivBasResult ScheduleRawWrite(const wchar_t* text);
  KivBasResult ScheduleChunkWrite();
  KivBasResult ContinueChunkRead();
  KivBasResult Submit(KivFmwAsyncRequest& request);
  KivBasResult Logged(KivBasResult result, const wchar_t* failure_text);
  KivBasResult CloseQuietly(const wchar_t* text);

  const Side side_;
  KivFmwCommHandshake& handshake_;
  KivFmwAsyncConnection* manager_ = nullptr;
  State state_ = State::kCreated;
  KivBasEvent wake_up_;

  KivFmwAsyncRequest read_;
  KivFmwAsyncRequest write_;
  KivFmwAsyncRequest wait_;
  KivFmwAsyncRequest connect_;
  KivFmwAsyncRequest timer_;
  uint32_t timer_value_ = 0;

  KivFmwCommChunkStream read_buffer_;
  KivFmwCommChunkStream write_buffer_;
  KivFmwCommChunkReader reader_{read_buffer_};
  KivFmwCommChunkWriter writer_{write_buffer_};
};
