#include "ui/windows/window_thread.h"

#include <atomic>

#include "base/containers/tree.h"
#include "base/sync/critical_section.h"

namespace {

constexpr UINT kSendTimeoutMs = 2000;

struct PendingRequest {
  UINT message = 0;
  KivBasRefPtr<KivBasRefObject> request;
};

constinit std::atomic<HWND> dispatcher_window = nullptr;
constinit std::atomic<LPARAM> last_number = 0;
KivBasCriticalSection pending_lock;
KivBasMap<LPARAM, PendingRequest> pending;

KivBasResult Deliver(HWND window, UINT message, LPARAM number, KivUiDelivery delivery) {
  if (delivery == KivUiDelivery::kPost) return PostMessageW(window, message, 0, number) ? BAS_OK : KivBasLastError();
  DWORD_PTR answer = 0;
  if (delivery == KivUiDelivery::kWaitWithoutLimit) {
    answer = SendMessageW(window, message, 0, number);
  } else if (!SendMessageTimeoutW(window, message, 0, number, SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer)) {
    return BAS_W_TIMEOUT;
  }
  return answer ? BAS_OK : BAS_E_EMPTY;
}

}  // namespace

HWND KivUiDispatcherWindow() { return dispatcher_window; }

void KivUiSetDispatcherWindow(HWND window) {
  dispatcher_window = window;
  if (window) return;
  const KivBasCsGuard guard(pending_lock);
  pending.Clear();
}

KivBasResult KivUiSendToWindowThread(KivUiMessage message, KivBasRefPtr<KivBasRefObject> request,
                                     KivUiDelivery delivery) {
  const HWND window = dispatcher_window;
  if (!window) return BAS_E_NOT_INITIALIZED;
  const LPARAM number = ++last_number;
  {
    const KivBasCsGuard guard(pending_lock);
    KIV_TRY(pending.Insert(number, PendingRequest{message, std::move(request)}));
  }
  const KivBasResult result = Deliver(window, message, number, delivery);
  if (Failed(result) || delivery != KivUiDelivery::kPost) KivUiTakeRequest(message, number);
  return result;
}

KivBasRefPtr<KivBasRefObject> KivUiTakeRequest(UINT message, LPARAM lparam) {
  const KivBasCsGuard guard(pending_lock);
  const auto found = pending.Find(lparam);
  if (!found || found->value.message != message) return nullptr;
  KivBasRefPtr<KivBasRefObject> request = std::move(found->value.request);
  pending.EraseNode(found);
  return request;
}
