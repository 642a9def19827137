#pragma once

#include "base/text/string.h"

enum class KivFmwHubAppRecordKind : uint32_t {
  kSetStaticValue = 1,
  kDeleteStaticValue,
  kSetLocalValue,
  kDeleteLocalValue,
  kSetDynamicValue,
  kDeleteDynamicValue,
  kDeleteDynamicItem,
  kDeleteDynamicData,
  kDeleteComponent,
  kDeleteAll,
};

// One change to an application's record in the hub, waiting for its transaction. A text that its kind does not use is
// empty.
struct KivFmwHubAppRecord {
  bool IsUpdate() const;
  // The document for the hub. In that of a delete, an empty array stands for the thing to remove.
  KivBasResult Build(uint32_t version, KivBasStringBuffer json) const;

  KivFmwHubAppRecordKind kind{};
  KivBasString component;
  KivBasString id;
  KivBasString name;
  KivBasString value;
};

using KivFmwHubAppQueue = KivBasVector<KivFmwHubAppRecord>;
