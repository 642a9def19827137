#pragma once

#include "base/text/string.h"

// One text that a callee, perhaps in another module, may read or replace.
class KivBasTextSink {
 public:
  virtual const wchar_t* Data() const = 0;
  virtual size_t Length() const = 0;
  virtual KivBasResult Assign(KivBasStringView text) = 0;

  KivBasStringView View() const { return {Data(), Length()}; }

 protected:
  ~KivBasTextSink() = default;
};

// The sink over a string, which must outlive it.
class KivBasStringSink final : public KivBasTextSink {
 public:
  explicit KivBasStringSink(KivBasString& string) : string_(string) {}

  const wchar_t* Data() const override { return string_.CStr(); }
  size_t Length() const override { return string_.Length(); }
  KivBasResult Assign(KivBasStringView text) override { return string_.Assign(text); }

 private:
  KivBasString& string_;
};

// Receives a list of texts, one at a time.
class KivBasStringCollector {
 public:
  virtual KivBasResult Add(const KivBasTextSink& text) = 0;
  virtual KivBasResult Reserve(size_t extra_count) = 0;

 protected:
  ~KivBasStringCollector() = default;
};

// The collector over a vector, which must outlive it.
class KivBasStringVectorSink final : public KivBasStringCollector {
 public:
  explicit KivBasStringVectorSink(KivBasStringVector& strings) : strings_(strings) {}

  KivBasResult Add(const KivBasTextSink& text) override { return strings_.PushBack(text.View()); }
  KivBasResult Reserve(size_t extra_count) override {
    return strings_.Reserve(KivBasSaturatingAdd(strings_.Size(), extra_count));
  }

 private:
  KivBasStringVector& strings_;
};
