#pragma once

#include "base/text/string.h"

// The setup's own components, as package descriptions list them under the product "setup". A last "x" is the platform.
inline constexpr KivBasStringView kSetupProduct = L"setup";
inline constexpr KivBasStringView kBootstrapComponent = L"setpx";
inline constexpr KivBasStringView kEngineComponent = L"sapix";
inline constexpr KivBasStringView kWorkerComponent = L"swrkx";
inline constexpr KivBasStringView kUiComponent = L"uispx";
inline constexpr KivBasStringView kSecondUiComponent = L"uispc";
inline constexpr KivBasStringView kBrowserComponent = L"suidllx";
inline constexpr KivBasStringView kLegalComponent = L"sldoc";

inline constexpr KivBasStringView kSetupProgramName = L"kivsetupx.exe";

// The folder of the installed setup, below the install base folder.
inline constexpr KivBasStringView kInstalledSetupFolder = L"Setup";

// The component that holds a product's setup module is "p_", the product's name and the platform letter.
inline constexpr KivBasStringView kProductComponentPrefix = L"p_";

inline bool SetupIsProductComponent(KivBasStringView component) {
  return component.StartsWith(kProductComponentPrefix);
}

inline KivBasResult SetupComponentOfProduct(KivBasStringView product, KivBasString& component) {
  return component.Concat(kProductComponentPrefix, product, L'x');
}

inline KivBasStringView SetupProductOfComponent(KivBasStringView component) {
  const KivBasStringView rest = component.Mid(kProductComponentPrefix.Length());
  return rest.EndsWith(L"x") || rest.EndsWith(L"a") ? rest.Left(rest.Length() - 1) : rest;
}
