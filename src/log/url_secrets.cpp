#include "log/url_secrets.h"

#include <algorithm>

namespace {

constexpr KivBasStringViewA kUrlEnds = " \t\r\n'\"";
constexpr KivBasStringViewA kMask = "***";

// The part of a URL's authority before its "@" names a user, and may carry a password or be a token itself.
KivBasResult AppendWithoutUserinfo(KivBasStringViewA text, KivBasStringA& masked) {
  for (size_t slashes = text.Find("//"); slashes != kKivBasNotFound; slashes = text.Find("//")) {
    const size_t start = slashes + 2;
    const size_t end = std::min(text.FindFirstOf("/?#\\ \t\r\n'\"", start), text.Length());
    const size_t at = text.Left(end).FindLastChar('@');
    const bool has_userinfo = at != kKivBasNotFound && at >= start;
    KIV_TRY(has_userinfo ? masked.Append(text.Left(start), kMask) : masked.Append(text.Left(start)));
    text = text.Mid(has_userinfo ? at : start);
  }
  return masked.Append(text);
}

KivBasResult AppendWithoutQueries(KivBasStringViewA text, KivBasStringA& masked) {
  for (size_t question = text.FindChar('?'); question != kKivBasNotFound; question = text.FindChar('?')) {
    KIV_TRY(masked.Append(text.Left(question + 1), kMask));
    text = text.Mid(std::min(text.FindFirstOf(kUrlEnds, question), text.Length()));
  }
  return masked.Append(text);
}

}  // namespace

KivBasResult KivLogMaskUrls(KivBasStringViewA text, KivBasStringA& masked) {
  KivBasStringA without_userinfo;
  KIV_TRY(AppendWithoutUserinfo(text, without_userinfo));
  return AppendWithoutQueries(without_userinfo, masked);
}

KivBasString KivLogUrl(KivBasStringView url) {
  KivBasStringA narrow, masked_narrow;
  KivBasString masked;
  if (Succeeded(narrow.AssignUtf8FromWide(url)) && Succeeded(KivLogMaskUrls(narrow, masked_narrow)) &&
      Succeeded(masked.AssignUtf8(masked_narrow)))
    return masked;
  (void)masked.Assign(L"***");  // Fits in the string's own room.
  return masked;
}
