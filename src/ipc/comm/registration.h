#pragma once

#include "base/object/ref_ptr.h"

// Holds a registration and the object that it was made with. Releasing the last reference undoes it.
using KivFmwToken = KivBasRefPtr<KivBasRefObject>;

// Makes a token that keeps `owner` alive and ends by calling `undo`.
template <typename Undo>
KivBasResult KivFmwMakeToken(KivBasRefObject& owner, Undo undo, KivFmwToken& token) {
  class Token final : public KivBasRefObject {
   public:
    Token(KivBasRefObject& owner, Undo undo) : owner_(KivBasShare(&owner)), undo_(undo) {}
    ~Token() override { undo_(); }

   private:
    KivBasRefPtr<KivBasRefObject> owner_;
    Undo undo_;
  };
  return token.Create<Token>(owner, undo);
}
