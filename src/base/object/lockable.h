#pragma once

// Something that is held between two calls.
class KivBasLockable {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~KivBasLockable() = default;
};
