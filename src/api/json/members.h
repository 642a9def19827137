#pragma once

// The members that bodies of more than one kind have.

#include "api/json/body.h"

inline constexpr KivJsonMember<KivJsonResult> kJsonResult{L"result"};
inline constexpr KivJsonTextMember kJsonId{L"id"};
inline constexpr KivJsonObject kJsonProductId{kJsonId};
inline constexpr KivJsonListMember<KivJsonSingle<kJsonProductId>> kJsonProductIds{L"products"};
