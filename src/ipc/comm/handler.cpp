/*
 * Drives one connection as a state machine in which each completed request leads to the next. A
 * client starts by connecting and a server by reading the first handshake bytes. Raw bytes are
 * exchanged until the version is established, then key messages in the chosen framing, and after
 * that the derived class gets the working messages through its hooks. OnRequestCompleted is the
 * way in for completions, and a failure that reaches it closes the connection.
 */
#include "ipc/comm/handler.h"

namespace {

using Kind = KivFmwAsyncRequest::Kind;

}  // namespace

void KivFmwCommHandler::OnRequestCompleted(KivFmwAsyncRequest* request) {
  KivBasResult result = BAS_OK;
  // A null request stands for the start of the procedure; otherwise the state and the request's
  // address select the step.
  if (!request) {
    result = Logged(Begin(), L"Shutting down due to error in initialization.");
  } else {
    result = state_ == State::kConnecting ? OnConnectStep(*request) : OnProtocolStep(*request);
    result = Logged(result, L"Shutting down due to error.");
  }
  if (Failed(result)) CloseWithError(result);
}

void KivFmwCommHandler::HandleConnectionManagerChange() {
  state_ = State::kWorking;
  // The default hook returns a failure, so a class that does not override it has its connection
  // closed here.
  KivBasResult result = Logged(OnConnectionManagerChanged(), L"OnConnectionManagerChanged() returned error");
  if (Succeeded(result)) {
    result = Logged(ResumeIfIdle(), L"Scheduling default action after OnConnectionManagerChanged() returned failed");
  }
  if (Failed(result)) CloseWithError(result);
}

KivBasResult KivFmwCommHandler::Begin() {
  if (side_ == Side::kClient) {
    Log(L"Client initiating connection procedure");
    // The state is set before the request is submitted, because it decides which step handles the
    // completion.
    state_ = State::kConnecting;
    ResetConnectState();
    return Logged(StartConnect(), L"Unable to schedule connect request");
  }
  Log(L"Server initiating handshake procedure");
  state_ = State::kHandshake;
  read_buffer_.Reset();
  return ScheduleRawRead(L"Error occured when preparing buffer for initial handshake request.",
                         L"Unable to start listening for initial handshake request.");
}

KivBasResult KivFmwCommHandler::OnConnectStep(KivFmwAsyncRequest& request) {
  if (&request == &timer_) {
    KIV_TRY(OnRetryTimer());
  } else if (&request != &connect_) {
    return CloseQuietly(L"Unexpected request type in connect.");
  } else if (Succeeded(request.result)) {
    return BeginClientHandshake();
  } else {
    KIV_TRY(OnConnectFailed(request.result));
  }
  // A hook that succeeds must leave a connect or a timer pending. With neither, no completion
  // would follow, so the connection is closed instead of left hanging.
  return connect_.pending || timer_.pending ? BAS_OK : CloseQuietly(L"Invalid connect state.");
}

KivBasResult KivFmwCommHandler::BeginClientHandshake() {
  KIV_TRY(CheckServer(manager_->Extension()));
  Log(L"Client connected sucecessfully; initiating handshake procedure");
  state_ = State::kHandshake;
  write_buffer_.Reset();
  KIV_TRY(Logged(handshake_.Start(write_buffer_), L"Error occured when preparing to start handshake after connected."));
  return ScheduleRawWrite(L"Failed to prepare write while starting to handshake.");
}

KivBasResult KivFmwCommHandler::OnProtocolStep(KivFmwAsyncRequest& request) {
  KIV_TRY(Logged(request.result, L"Request failed with error"));
  // The same read_ and write_ serve both phases, so the state alone tells raw bytes from framed
  // ones.
  const bool raw = state_ == State::kHandshake;
  if (&request == &read_) return raw ? OnRawRead() : OnChunkRead();
  if (&request == &write_) return raw ? OnRawWritten() : OnChunkWritten();
  if (&request == &wait_) return OnWakeUp();
  if (&request != &timer_) return CloseQuietly(L"Unexpected request type.");
  return Logged(OnTimerExpired(timer_value_), L"OnTimerExpired() returned error; closing the connection.");
}

KivBasResult KivFmwCommHandler::OnRawRead() {
  bool produced = false;
  const KivBasResult result = ProcessHandshake(produced);
  // read_buffer_ is not reset on this path, so the next bytes join those already there and Process
  // sees them together.
  if (result == FMW_E_MORE_DATA_NEEDED) {
    return ScheduleRawRead(L"Error occured when expanding buffer for initial handshake response.",
                           L"Unable to start listening for another chunk of initial handshake response.");
  }
  KIV_TRY(result);
  // A server always answers here, even when the version is now established: that answer still goes
  // out raw, and OnRawWritten changes the framing afterwards. A client that has the version
  // changes at once and sends its next message in the new framing.
  if (side_ == Side::kServer || !handshake_.IsVersionEstablished()) {
    return ScheduleRawWrite(L"Failed to schedule write.");
  }
  EstablishVersion(L"Protocol version established (read finished)");
  return ScheduleChunkWrite();
}

KivBasResult KivFmwCommHandler::OnRawWritten() {
  // The peer's last message has been processed by now, so the next read starts with an empty
  // buffer.
  read_buffer_.Reset();
  if (!handshake_.IsVersionEstablished()) {
    return ScheduleRawRead(L"Error occured when preparing buffer for initial handshake response.",
                           L"Unable to start listening for initial handshake response.");
  }
  EstablishVersion(L"Protocol version established (write just finished)");
  return Logged(ScheduleChunkRead(), L"Failed to schedule read after version was established.");
}

KivBasResult KivFmwCommHandler::OnChunkRead() {
  KIV_TRY(Logged(reader_.Advance(read_.done), L"Error when processing chunk of incoming data."));
  if (!reader_.HasMessage()) {
    return Logged(ContinueChunkRead(), L"Handshake: failed to schedule read for the next chunk of data.");
  }
  const KivBasResult result = state_ == State::kWorking ? OnWorkingMessage() : OnKeyMessage();
  // In compatibility mode the code that parses the message decides whether it is complete, so a
  // demand for more data only leads to another read. With chunks the reader has already found the
  // message whole, and the result goes back as an error.
  if (result != FMW_E_MORE_DATA_NEEDED || !reader_.IsCompatibilityMode()) return result;
  return Logged(ContinueChunkRead(), L"Compatibility mode: failed to schedule read for the next chunk of data.");
}

KivBasResult KivFmwCommHandler::OnChunkWritten() {
  // A long message goes out one chunk per completion, and the steps below wait for the last one.
  if (!writer_.IsDone()) {
    KIV_TRY(Logged(writer_.Next(write_), L"Unable to start sending next chunk."));
    return Logged(Submit(write_), L"Unable to schedule next write request.");
  }
  // During the handshake, a finished write either ends it or makes it the peer's turn to send a
  // key message.
  if (state_ != State::kWorking) return handshake_.IsFinished() ? FinishHandshake() : ScheduleChunkRead();
  KIV_TRY(Logged(OnProtocolMessageSent(), L"OnProtocolMessageSent() returned error; closing the connection."));
  return IsIdle() ? ScheduleChunkRead() : BAS_OK;
}

KivBasResult KivFmwCommHandler::OnKeyMessage() {
  bool produced = false;
  KIV_TRY(ProcessHandshake(produced));
  // With no answer to send, the peer's message was the last one. Otherwise OnChunkWritten finds
  // out whether the answer ended the handshake.
  return produced ? Logged(ScheduleChunkWrite(), L"Failed to prepare normal write.") : FinishHandshake();
}

KivBasResult KivFmwCommHandler::OnWorkingMessage() {
  KivBasByteView message;
  KIV_TRY(read_buffer_.Message(message));
  KivBasResult result = OnProtocolMessage(message);
  if (result == FMW_E_MORE_DATA_NEEDED) {
    if (reader_.IsCompatibilityMode()) return result;
    // The chunks have delivered the whole message, so a parser that wants more has met a truncated
    // one.
    result = BAS_E_END_OF_DATA;
  }
  KIV_TRY(Logged(result, L"OnProtocolMessage() returned error; closing the connection."));
  // OnProtocolMessage may have started a request of its own. Only when nothing is pending does the
  // handler wait for WakeUp by default.
  return IsIdle() ? ArmWakeUp() : BAS_OK;
}

KivBasResult KivFmwCommHandler::OnWakeUp() {
  KIV_TRY(Logged(OnWokenUp(), L"OnWokenUp() returned error; closing the connection."));
  return IsIdle() ? ArmWakeUp() : BAS_OK;
}

KivBasResult KivFmwCommHandler::ProcessHandshake(bool& produced) {
  write_buffer_.Reset();
  return handshake_.Process(read_buffer_.WireBytes(), produced, write_buffer_);
}

KivBasResult KivFmwCommHandler::FinishHandshake() {
  // Both key streams and the working state are in place before the hook runs, since
  // OnProtocolInitialized may already schedule reads or messages, and IsIdle is false in any other
  // state.
  read_buffer_.SetKeyStream(handshake_.GetKeyStream());
  write_buffer_.SetKeyStream(handshake_.GetKeyStream());
  state_ = State::kWorking;
  KIV_TRY(Logged(OnProtocolInitialized(), L"OnProtocolInitialized() returned error"));
  Log(L"Handshake finished; entering normal working mode");
  return ResumeIfIdle();
}

KivBasResult KivFmwCommHandler::ResumeIfIdle() {
  if (!IsIdle()) return BAS_OK;
  // By default a server listens first, while a client waits until WakeUp tells it that there is
  // something to do.
  return side_ == Side::kServer ? ScheduleChunkRead() : ArmWakeUp();
}

void KivFmwCommHandler::EstablishVersion(const wchar_t* text) {
  Log(text);
  state_ = State::kVersionEstablished;
  // Version 0 selects compatibility framing and any other version chunks. Reader and writer change
  // together.
  const auto framing = handshake_.GetVersion() == 0 ? KivFmwCommFraming::kCompatibility : KivFmwCommFraming::kChunks;
  reader_.SetFraming(framing);
  writer_.SetFraming(framing);
}

KivBasResult KivFmwCommHandler::ScheduleConnect() {
  connect_.Init(Kind::kConnect);
  return Submit(connect_);
}

KivBasResult KivFmwCommHandler::ScheduleTimer(int32_t delay_ms, uint32_t value) {
  // There is one timer and one timer_value_, so a second call must not overwrite the value that
  // the pending timer will report.
  if (timer_.pending) return BAS_W_STILL_ACTIVE;
  timer_.Init(Kind::kWaitTime);
  timer_.timeout_ms = delay_ms;
  timer_value_ = value;
  return Submit(timer_);
}

KivBasResult KivFmwCommHandler::ScheduleRawRead(const wchar_t* prepare_text, const wchar_t* submit_text) {
  // The handshake says how many bytes it still needs, and the read goes straight into the room
  // added to read_buffer_. The buffer must therefore stay as it is until the read completes.
  const uint32_t size = handshake_.BytesNeeded();
  uint8_t* room = nullptr;
  KIV_TRY(Logged(read_buffer_.Extend(size, room), prepare_text));
  read_.Init(Kind::kRead, room, size);
  return Logged(Submit(read_), submit_text);
}

// Until the version is established the writer adds no header.
KivBasResult KivFmwCommHandler::ScheduleRawWrite(const wchar_t* text) { return Logged(ScheduleChunkWrite(), text); }

KivBasResult KivFmwCommHandler::ScheduleChunkRead() {
  reader_.Restart();
  return ContinueChunkRead();
}

// Goes on with the current message, whereas ScheduleChunkRead restarts the reader for a new one.
KivBasResult KivFmwCommHandler::ContinueChunkRead() {
  KIV_TRY(Logged(reader_.Next(read_), L"Failed to prepare read"));
  return Submit(read_);
}

KivBasResult KivFmwCommHandler::ScheduleMessage(const KivFmwCommMessage& message) {
  // This clears the buffer that a pending write sends from, so a message may be scheduled only
  // after the previous one has been sent.
  write_buffer_.Reset();
  KIV_TRY(message.Write(write_buffer_));
  return ScheduleChunkWrite();
}

KivBasResult KivFmwCommHandler::ScheduleChunkWrite() {
  writer_.Restart();
  // Only the first chunk is submitted here; OnChunkWritten sends the others.
  KIV_TRY(Logged(writer_.Next(write_), L"Failed to prepare first chunk to write"));
  return Submit(write_);
}

KivBasResult KivFmwCommHandler::ArmWakeUp() {
  // Arming twice does no harm, so hooks need not check. The event is auto-reset, so several WakeUp
  // calls before the wait completes can end in a single OnWokenUp, which should not count on one
  // call per item.
  if (wait_.pending) return BAS_OK;
  wait_.Init(Kind::kWaitHandle);
  wait_.handle = &wake_up_;
  return Submit(wait_);
}

bool KivFmwCommHandler::IsIdle() const {
  // Connect and timer requests do not count: a running timer does not keep the handler from
  // reading or waiting.
  return state_ == State::kWorking && !read_.pending && !write_.pending && !wait_.pending;
}

KivBasResult KivFmwCommHandler::Submit(KivFmwAsyncRequest& request) {
  // Without a manager the request is not started, and the caller gets a failure to pass up.
  return manager_ ? manager_->Submit(request) : BAS_E_END_OF_DATA;
}

void KivFmwCommHandler::CloseWithError(KivBasResult result) {
  if (manager_) manager_->RequestClose(result);
}

KivBasResult KivFmwCommHandler::CloseQuietly(const wchar_t* text) {
  Log(text);
  // Closing with BAS_OK and returning it keeps OnRequestCompleted from closing a second time with
  // an error.
  CloseWithError(BAS_OK);
  return BAS_OK;
}

KivBasResult KivFmwCommHandler::Logged(KivBasResult result, const wchar_t* failure_text) {
  if (Failed(result)) Log(failure_text);
  return result;
}
