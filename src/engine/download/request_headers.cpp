#include "engine/download/request_headers.h"

#include "base/containers/tree.h"
#include "base/text/text_compare.h"

namespace {

// Sent back with a request, these would announce a body, and the server would wait for it.
bool FramesABody(KivBasStringView header) {
  return KivBasEqualsNoCase(header, L"Content-Length") || KivBasEqualsNoCase(header, L"Transfer-Encoding");
}

}  // namespace

// Each name is looked up in an index of those before it, so a product that keeps many headers costs what their number
// does. The list gets its room first, so that the names that the index holds of it stay where they are.
KivBasResult SetupMergeHeaders(const KivBasStringPairList& stored, KivBasStringPairList& headers) {
  KIV_TRY(headers.Reserve(headers.Size() + stored.Size()));
  KivBasMap<KivBasStringView, size_t, KivBasNoCaseLess> places;
  for (size_t index = 0; index < headers.Size(); ++index)
    if (!places.Contains(headers[index].first)) KIV_TRY(places.Insert(headers[index].first.View(), index));
  for (const auto& [name, value] : stored) {
    if (FramesABody(name)) continue;
    if (const size_t* place = places.FindValue(name)) {
      KIV_TRY(headers[*place].second.Append(L' ', value));
      continue;
    }
    KIV_TRY(places.Insert(name.View(), headers.Size()));
    KIV_TRY(KivBasAppendPair(headers, name, value));
  }
  return BAS_OK;
}
