#include <future>
#include <vector>

#include "ipc/results.h"
#include "tests/support/results.h"
#include "ui/setup/dispatcher.h"
#include "ui/windows/objects/posting_object.h"

namespace {

struct NoResources final : KivUiResourceProvider {
  KivBasResult GetIcon(uint32_t, HICON&) override { return BAS_E_FAIL; }
  KivBasResult GetResource(KivBasStringView, KivBasStream&, KivBasStringBuffer) override { return BAS_E_FAIL; }
};

// The browser library is not running, so windows can be named but not opened.
class Factory : public testing::Test {
 protected:
  void SetUp() override {
    KivUiSetModuleInstance(GetModuleHandleW(nullptr));
    ASSERT_OK(dispatcher_.Create());
    dispatcher_.Publish();
    ASSERT_OK(factory_->Init());
    ASSERT_OK(KivUiGetObject(*factory_, kUiWindowFactoryId, windows_));
  }

  static bool IsFree(KivBasStringView name) {
    KivBasRefPtr<KivUiBrowserWindow> window;
    return Succeeded(KivUiCreateNamedWindow(name, window)) &&
           Succeeded(KivUiSendAboutWindow(kUiRemoveNamedWindow, name, KivUiDelivery::kWaitBriefly));
  }

  KivUiSetupDispatcher dispatcher_;
  const KivBasRefPtr<KivUiFactory> factory_ = KivBasMakeRef<KivUiFactory>();
  const KivBasRefPtr<NoResources> provider_ = KivBasMakeRef<NoResources>();
  KivBasRefPtr<KivUiWindowFactory> windows_;
};

TEST_F(Factory, ANameLivesAsLongAsItsHandlesAndSubscriptions) {
  struct Listener final : KivUiWindowClosedListener {
    KivBasResult OnWindowClosed(KivBasStringView) override { return BAS_OK; }
  } listener;
  KivBasRefPtr<KivUiWindowFactory> other_client;
  ASSERT_OK(KivUiGetObject(*factory_, kUiWindowFactoryId, other_client));
  KivBasRefPtr<KivUiWindow> first, second;
  EXPECT_EQ(windows_->CreateWindow(L"", *provider_, first), BAS_E_INVALIDARG);
  ASSERT_OK(windows_->CreateWindow(L"a", *provider_, first));
  ASSERT_OK(other_client->CreateWindow(L"a", *provider_, second));
  EXPECT_TRUE(IsFree(L"A"));
  EXPECT_EQ(first->LoadUrl(L"about:blank"), BAS_E_INVALID_DATA);
  EXPECT_EQ(first->Apply({}), BAS_E_NOT_INITIALIZED);

  KivUiSubscription token, twin;
  ASSERT_OK(first->SubscribeClosed(listener, token));
  EXPECT_EQ(second->SubscribeClosed(listener, twin), FMW_E_ALREADY_REGISTERED);
  first.Reset();
  second.Reset();
  EXPECT_FALSE(IsFree(L"a"));
  token.Reset();
  EXPECT_TRUE(IsFree(L"a"));
}

TEST_F(Factory, TheLastWindowToCloseEndsTheLoop) {
  KivBasRefPtr<KivUiWindow> first, second;
  ASSERT_OK(windows_->CreateWindow(L"a", *provider_, first));
  ASSERT_OK(windows_->CreateWindow(L"b", *provider_, second));
  SendMessageW(dispatcher_.handle(), WM_CLOSE, 0, 0);
  ASSERT_OK(KivUiSendAboutWindow(kUiCloseNamedWindow, L"a", KivUiDelivery::kWaitBriefly));
  ASSERT_OK(KivUiSendAboutWindow(kUiCloseNamedWindow, L"b", KivUiDelivery::kWaitBriefly));
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(windows_->CreateWindow(L"c", *provider_, first), BAS_E_NOT_INITIALIZED);
}

TEST_F(Factory, ARequestThatWasGivenUpOrForgedDoesNothing) {
  KivBasRefPtr<KivUiWindow> window;
  auto creation = std::async(std::launch::async, [&] { return windows_->CreateWindow(L"late", *provider_, window); });
  EXPECT_EQ(creation.get(), BAS_E_OUTOFMEMORY);
  for (MSG message{}; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
  EXPECT_TRUE(IsFree(L"late"));
  EXPECT_EQ(SendMessageW(dispatcher_.handle(), kUiCreateNamedWindow, 0, 0x7FFF0000), 0);
}

TEST_F(Factory, BroadcastsReachTheListenersThatAreSubscribed) {
  struct Listener final : KivUiPostingListener {
    void OnPostedValue(uint32_t value) override { values.push_back(value); }
    std::vector<uint32_t> values;
  } listener;
  KivBasRefPtr<KivUiPostingObject> posting;
  EXPECT_EQ(KivUiGetObject(*factory_, GUID{}, posting), BAS_E_NOT_FOUND);
  ASSERT_OK(KivUiGetObject(*factory_, kUiPostingObjectId, posting));
  KivUiSubscription token;
  ASSERT_OK(posting->AddListener(listener, token));
  EXPECT_EQ(posting->AddListener(listener, token), FMW_E_ALREADY_REGISTERED);
  posting.Reset();
  factory_->BroadcastToPostingObjects(1);
  token.Reset();
  factory_->BroadcastToPostingObjects(2);
  EXPECT_EQ(listener.values, std::vector{1u});
}

TEST_F(Factory, WhatTheWindowThreadRefusesIsAFailure) {
  KivBasRefPtr<KivUiKeyedObjectFactory> keyed;
  ASSERT_OK(KivUiGetObject(*factory_, kUiKeyedFactoryId, keyed));
  KivBasRefPtr<KivUiKeyedObjectHandle> handle;
  EXPECT_EQ(keyed->Create(1, *provider_, handle), BAS_E_EMPTY);

  KivBasRefPtr<KivUiEventHubClient> hub;
  ASSERT_OK(KivUiGetObject(*factory_, kUiEventHubId, hub));
  KivBasRefPtr<KivUiWindow> taken;
  ASSERT_OK(windows_->CreateWindow(L"taken", *provider_, taken));
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(hub->Subscribe(L"taken", L"", *provider_), BAS_E_EMPTY);
  // A toaster that could not be opened keeps its name.
  EXPECT_EQ(hub->Subscribe(L"toaster", L"", *provider_), BAS_E_EMPTY);
  EXPECT_OK(hub->Subscribe(L"toaster", L"", *provider_));
}

}  // namespace
