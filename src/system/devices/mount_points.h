#pragma once

#include "base/containers/vector.h"
#include "base/text/string.h"

// The mount manager's whole answer: a MOUNTMGR_MOUNT_POINTS record and the names that it points to.
KivBasResult KivBasQueryMountPoints(KivBasByteVector& answer);

// The \??\Volume{guid} names of all volumes, also of those without a drive letter. One thread uses it at a time.
class KivBasMountPointList {
 public:
  KivBasResult Load();

  const KivBasStringVector& volume_names() const { return volume_names_; }

 private:
  KivBasStringVector volume_names_;
};
