#pragma once

#include "base/format/format_argument.h"
#include "base/text/string_view.h"

// What one kind of owner does for a string buffer. Counts leave out the NUL.
template <typename Char>
struct KivBasBasicStringBufferOps {
  uint32_t version;
  KivBasResult (*resize)(void* owner, size_t count);
  KivBasResult (*reserve)(void* owner, size_t count);
  // Exchanges the texts of two owners of this kind. Null when the kind cannot.
  void (*swap)(void* owner, void* other_owner);
  KivBasBasicStringView<Char> (*text)(void* owner);
};

inline constexpr uint32_t kKivBasStringBufferVersion = 1;

// Lets a function write text into an owner that it does not know: a string or a text buffer, which both convert to it.
// It is a reference to that owner, so it is passed by value and must not outlive it. Text that is written may be part
// of the owner's own.
template <typename Char>
class KivBasBasicStringBuffer {
 public:
  using Text = KivBasBasicStringView<Char>;
  using Ops = KivBasBasicStringBufferOps<Char>;

  KivBasBasicStringBuffer(const Ops& ops, void* owner) : ops_(&ops), owner_(owner) {}

  Text View() const { return ops_->text(owner_); }
  size_t Length() const { return View().Length(); }
  bool IsEmpty() const { return View().IsEmpty(); }
  // May be written after Resize or Reserve.
  Char* Data() const { return const_cast<Char*>(View().Data()); }
  bool DiffersFrom(Text text) const { return !View().Equals(text); }

  // Makes the text `count` characters long and ends it with a NUL; kKivBasToEnd ends it at its first NUL.
  KivBasResult Resize(size_t count) const { return ops_->resize(owner_, count); }
  KivBasResult Reserve(size_t count) const { return ops_->reserve(owner_, count); }

  KivBasResult Assign(Text text) const { return Concat(text); }
  KivBasResult AssignView(Text text) const { return Concat(text); }
  // Takes the source's text without copying it where the two owners can exchange theirs.
  KivBasResult MoveFrom(KivBasBasicStringBuffer source) const;

  // The text becomes the parts, joined.
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Concat(const Parts&... parts) const {
    const Text views[] = {KivBasViewOfPart<Char>(parts)...};
    return WriteParts(0, views, sizeof...(parts));
  }
  template <KivBasTextPart<Char>... Parts>
  KivBasResult Append(const Parts&... parts) const {
    const Text views[] = {KivBasViewOfPart<Char>(parts)...};
    return WriteParts(Length(), views, sizeof...(parts));
  }
  KivBasResult AppendView(Text text) const { return Append(text); }
  KivBasResult AppendChar(Char ch) const { return Append(ch); }

 private:
  KivBasResult WriteParts(size_t index, const Text* parts, size_t count) const;

  const Ops* ops_;
  void* owner_;
};

class KivBasStringBuffer : public KivBasBasicStringBuffer<wchar_t> {
 public:
  using KivBasBasicStringBuffer::KivBasBasicStringBuffer;
  template <typename Owner>
  requires requires(Owner& owner) { owner.AsStringBuffer(); }
  KivBasStringBuffer(Owner& owner) : KivBasBasicStringBuffer(owner.AsStringBuffer()) {}

  // printf-like, with typed arguments: see base/format/format.h. A failed Format leaves the text empty.
  template <typename... Args>
  KivBasResult Format(KivBasStringView format, const Args&... args) const {
    return FormatV(format, {args...});
  }
  template <typename... Args>
  KivBasResult AppendFormat(KivBasStringView format, const Args&... args) const {
    return AppendFormatV(format, {args...});
  }
  KivBasResult FormatV(KivBasStringView format, KivBasFormatArgs args) const;
  KivBasResult AppendFormatV(KivBasStringView format, KivBasFormatArgs args) const;
};

class KivBasStringBufferA : public KivBasBasicStringBuffer<char> {
 public:
  using KivBasBasicStringBuffer::KivBasBasicStringBuffer;
  template <typename Owner>
  requires requires(Owner& owner) { owner.AsStringBuffer(); }
  KivBasStringBufferA(Owner& owner) : KivBasBasicStringBuffer(owner.AsStringBuffer()) {}
};

using KivBasStringBufferOps = KivBasBasicStringBufferOps<wchar_t>;
