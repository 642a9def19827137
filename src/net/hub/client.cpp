#include "net/hub/client.h"

#include "base/json/json_reader.h"
#include "log/trace_failure.h"

using enum KivFmwHubAppRecordKind;

KivFmwHubAppClient::~KivFmwHubAppClient() {
  if (callback_registered_) KIV_TRACE_IF_FAILED(logger_, kError, hub_.unregister_callback(handle_, this));
  if (initialized_) KIV_TRACE_IF_FAILED(logger_, kError, hub_.terminate(&handle_));
}

KivBasResult KivFmwHubAppClient::Initialize(KivBasStringView application, uint32_t version) {
  KIV_TRY_TRACED(logger_, initialized_ ? BAS_E_ALREADY_EXISTS : BAS_OK);
  KivBasString name;
  KIV_TRY(name.Assign(application));
  KIV_TRY(listeners_.Create(logger_));
  KIV_TRY(library_.Create());
  KIV_TRY_TRACED(logger_, library_->Load(hub_));
  KIV_TRY_TRACED(logger_, hub_.initialize(&handle_, name.CStr()));
  version_ = version;
  initialized_ = true;
  return BAS_OK;
}

KivBasResult KivFmwHubAppClient::CheckInitialized() const {
  KIV_TRY_TRACED(logger_, initialized_ ? BAS_OK : BAS_E_NOT_INITIALIZED);
  return BAS_OK;
}

KivBasResult KivFmwHubAppClient::Subscribe(KivFmwHubAppListener* listener,
                                           KivBasRefPtr<KivFmwSubscription>& subscription) {
  KIV_TRY(CheckInitialized());
  if (!listener) return BAS_E_INVALIDARG;
  if (!callback_registered_.exchange(true)) {
    const KivBasResult result = hub_.register_callback(handle_, HubCallback, this);
    callback_registered_ = Succeeded(result);
    KIV_TRY_TRACED(logger_, result);
  }
  return listeners_->Subscribe(listener, /*flags=*/0, subscription);
}

void WINAPI KivFmwHubAppClient::HubCallback(const wchar_t* json, void* client) {
  auto& self = *static_cast<KivFmwHubAppClient*>(client);
  KIV_TRACE_IF_FAILED(self.logger_, kError, self.OnHubNotification(json), KivBasStringView(json));
}

KivBasResult KivFmwHubAppClient::OnHubNotification(KivBasStringView json) {
  KIV_TRACE_DEBUG(logger_, json);
  KivBasVariant notification;
  if (Failed(KivBasJsonParseObject(json, notification))) return BAS_E_INVALID_DATA;
  const KivBasVariant& component = notification[L"component"];
  const KivBasVariant& action = notification[L"action"];
  if (!component.IsString() || !action.IsString()) return BAS_E_INVALID_DATA;

  KivFmwSubscriptionSnapshot snapshot;
  KIV_TRY(listeners_->Snapshot(snapshot));
  for (const KivFmwSubscriptionEntry& entry : snapshot.GetEntries())
    (void)entry.listener->OnHubEvent(component.Text(), action.Text());
  return BAS_OK;
}

KivBasResult KivFmwHubAppClient::Commit() {
  KivBasCsGuard guard(lock_);
  KIV_TRACE_DEBUG(logger_, queue_.Size());
  KIV_TRY(CheckInitialized());
  if (queue_.IsEmpty()) {
    KIV_TRACE_INFO(logger_, BAS_S_NO_MORE_ITEMS);
    return BAS_S_NO_MORE_ITEMS;
  }
  if (const KivBasResult result = SendQueue(); Failed(result)) {
    KIV_TRACE_ERROR(logger_, result);
    (void)hub_.cancel_transaction(handle_);
    return result;
  }
  queue_.Clear();
  KIV_TRY_TRACED(logger_, hub_.commit_transaction(handle_));
  return BAS_OK;
}

KivBasResult KivFmwHubAppClient::SendQueue() {
  KIV_TRY(hub_.start_transaction(handle_));
  for (const KivFmwHubAppRecord& record : queue_) {
    KivBasString json;
    KIV_TRY(record.Build(version_, json));
    KIV_TRACE_DEBUG(logger_, json);
    KIV_TRY((record.IsUpdate() ? hub_.update : hub_.remove)(handle_, json.CStr()));
  }
  return BAS_OK;
}

KivBasResult KivFmwHubAppClient::Queue(KivFmwHubAppRecordKind kind, const Address& address, KivBasStringView value) {
  KIV_TRACE_DEBUG(logger_, kind, address.component.value_or(L""), address.id.value_or(L""), address.name.value_or(L""),
                  value);
  KIV_TRY(CheckInitialized());
  const auto take = [](const std::optional<KivBasStringView>& text, KivBasString& field) {
    if (!text) return BAS_OK;
    return text->IsEmpty() ? BAS_E_INVALIDARG : field.Assign(*text);
  };
  KivFmwHubAppRecord record{kind};
  KIV_TRY_TRACED(logger_, take(address.component, record.component));
  KIV_TRY_TRACED(logger_, take(address.id, record.id));
  KIV_TRY_TRACED(logger_, take(address.name, record.name));
  KIV_TRY(record.value.Assign(value));
  KivBasCsGuard guard(lock_);
  return queue_.PushBack(std::move(record));
}

KivBasResult KivFmwHubAppClient::SetStaticValue(KivBasStringView component, KivBasStringView name,
                                                KivBasStringView value) {
  return Queue(kSetStaticValue, {.component = component, .name = name}, value);
}

KivBasResult KivFmwHubAppClient::DeleteStaticValue(KivBasStringView component, KivBasStringView name) {
  return Queue(kDeleteStaticValue, {.component = component, .name = name});
}

KivBasResult KivFmwHubAppClient::SetLocalValue(KivBasStringView component, KivBasStringView name,
                                               KivBasStringView value) {
  return Queue(kSetLocalValue, {.component = component, .name = name}, value);
}

KivBasResult KivFmwHubAppClient::DeleteLocalValue(KivBasStringView component, KivBasStringView name) {
  return Queue(kDeleteLocalValue, {.component = component, .name = name});
}

KivBasResult KivFmwHubAppClient::SetDynamicValue(KivBasStringView component, KivBasStringView id, KivBasStringView name,
                                                 KivBasStringView value) {
  return Queue(kSetDynamicValue, {component, id, name}, value);
}

KivBasResult KivFmwHubAppClient::DeleteDynamicValue(KivBasStringView component, KivBasStringView id,
                                                    KivBasStringView name) {
  return Queue(kDeleteDynamicValue, {component, id, name});
}

KivBasResult KivFmwHubAppClient::DeleteDynamicItem(KivBasStringView component, KivBasStringView id) {
  return Queue(kDeleteDynamicItem, {component, id});
}

KivBasResult KivFmwHubAppClient::DeleteDynamicData(KivBasStringView component) {
  return Queue(kDeleteDynamicData, {component});
}

KivBasResult KivFmwHubAppClient::DeleteComponent(KivBasStringView component) {
  return Queue(kDeleteComponent, {component});
}

KivBasResult KivFmwHubAppClient::DeleteAll() { return Queue(kDeleteAll, {}); }
