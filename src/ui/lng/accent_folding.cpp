#include "ui/lng/accent_folding.h"

namespace {

constexpr uint32_t kCentralEuropean = 1250;
constexpr uint32_t kWestern = 1252;

struct Folding {
  template <size_t kSize>
  constexpr Folding(const wchar_t (&from)[kSize], const wchar_t (&to)[kSize]) : accented(from), plain(to) {}

  KivBasStringView accented;
  KivBasStringView plain;
};

constexpr Folding kCentralEuropeanLetters{L"ôÁáäČčĎďÉéĚěÍíĽľŇňÓóŘřŠšŤťÚúŮůÝýŽž", L"oAaaCcDdEeEeIiLlNnOoRrSsTtUuUuYyZz"};
constexpr Folding kWesternOnlyLetters{L"ÅåÀÃÈÊèÌÏìïñòùÿ", L"AaAAEEeIIiinouy"};
constexpr Folding kWesternLetters{L"ÄäÖöÜüßÅÉÍåæý·š§\u00A0øàáç¢èéêíñóúûÀÁÂÈÊëÌÎìîòùÿ",
                                  L"AaOoUusAEIaey.ss oaacceeeinouuAAAEEeIIiiouy"};

const Folding* FindFolding(uint32_t text_code_page, uint32_t system_code_page) {
  if (text_code_page == system_code_page) return nullptr;
  if (text_code_page == kCentralEuropean) return &kCentralEuropeanLetters;
  if (text_code_page != kWestern) return nullptr;
  return system_code_page == kCentralEuropean ? &kWesternOnlyLetters : &kWesternLetters;
}

}  // namespace

void KivUiFoldAccents(uint32_t text_code_page, uint32_t system_code_page, KivBasString& text) {
  const Folding* folding = FindFolding(text_code_page, system_code_page);
  if (!folding) return;
  for (wchar_t& letter : text)
    if (const size_t index = folding->accented.FindChar(letter); index != kKivBasNotFound)
      letter = folding->plain[index];
}
