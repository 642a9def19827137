#include "ui/resources/mime_type.h"

#include "base/paths/path_parts.h"
#include "base/text/text_compare.h"

namespace {

constexpr struct {
  KivBasStringView extension;
  KivBasStringView type;
} kTypes[] = {
    {L".html", kMimeTypeHtml}, {L".htm", kMimeTypeHtml}, {L".js", kMimeTypeScript}, {L".json", L"application/json"},
    {L".png", L"image/png"},   {L".css", L"text/css"},   {L".ttf", L"text/ttf"},
};

}  // namespace

KivBasResult KivUiMimeType(KivBasStringView path, KivBasStringBuffer type) {
  for (const auto& known : kTypes)
    if (KivBasEqualsNoCase(KivBasPathExtensionOf(path), known.extension)) return type.Assign(known.type);
  return BAS_E_INVALIDARG;
}
