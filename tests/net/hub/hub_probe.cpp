// Carries out its arguments on one hub client, and prints each one's result.

#include <cstdio>
#include <string_view>

#include "net/hub/client.h"
#include "system/startup/base_init.h"

namespace {

// It hears one notification, and then unsubscribes from within it.
struct Listener final : KivFmwHubAppListener {
  KivBasResult OnHubEvent(KivBasStringView component, KivBasStringView action) override {
    printf("heard:%ls:%ls\n", component.Data(), action.Data());
    subscription.Reset();
    return BAS_OK;
  }

  KivBasRefPtr<KivFmwSubscription> subscription;
};

KivBasResult QueueEveryKind(KivFmwHubAppClient& client) {
  KIV_TRY(client.SetStaticValue(L"c", L"n", L"\"\\"));
  KIV_TRY(client.DeleteStaticValue(L"c", L"n"));
  KIV_TRY(client.SetLocalValue(L"c", L"n", L"v"));
  KIV_TRY(client.DeleteLocalValue(L"c", L"n"));
  KIV_TRY(client.SetDynamicValue(L"c", L"7", L"n", L""));
  KIV_TRY(client.DeleteDynamicValue(L"c", L"7", L"n"));
  KIV_TRY(client.DeleteDynamicItem(L"c", L"7"));
  KIV_TRY(client.DeleteDynamicData(L"c"));
  KIV_TRY(client.DeleteComponent(L"c"));
  return client.DeleteAll();
}

}  // namespace

int wmain(int count, wchar_t** words) {
  if (Failed(BasFrameworkInit())) return 1;
  Listener listener;  // It and its subscription outlive the client.
  KivFmwHubAppClient client({});
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word = words[i];
    const KivBasResult result = word == L"open"        ? client.Initialize(L"tests", 3)
                                : word == L"all"       ? QueueEveryKind(client)
                                : word == L"commit"    ? client.Commit()
                                : word == L"subscribe" ? client.Subscribe(&listener, listener.subscription)
                                                       : client.SetStaticValue(L"c", words[i] + 1, L"v");
    printf("%X\n", ToUnsigned(result));
  }
  return 0;
}
