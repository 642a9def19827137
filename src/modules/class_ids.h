#pragma once

// The classes that modules hand out through GetKivObject.

#include "base/native/windows.h"

inline constexpr GUID kEngineClassId{0xA7303703, 0x57BE, 0x0D45, {0x82, 0xDD, 0xBB, 0xB9, 0xEA, 0x88, 0x80, 0x1B}};
inline constexpr GUID kUiClassId{0x40817608, 0x57B2, 0x0542, {0x92, 0x65, 0xCB, 0x2D, 0xD4, 0xE3, 0x62, 0x82}};
inline constexpr GUID kProductClassId{0x8A96B99D, 0x7075, 0xFB4A, {0xBA, 0xE6, 0x00, 0x92, 0x57, 0x7D, 0x8F, 0x4A}};
inline constexpr GUID kStorageClassId{0x2A601D89, 0xEB36, 0x0D4A, {0xAE, 0x75, 0x95, 0x3D, 0x3A, 0x01, 0x2F, 0xA6}};

// Module names leave out ".dll". A product's is made of the product's name and the platform letter.
inline constexpr wchar_t kEngineModuleName[] = L"kivsetupapix";
inline constexpr wchar_t kUiModuleName[] = L"kivsetupuix";
inline constexpr wchar_t kStorageModuleName[] = L"kivfmwbasex";
inline constexpr wchar_t kProductModuleNameFormat[] = L"kiv%ssetup%s";
inline constexpr wchar_t kPlatformLetter[] = L"x";
