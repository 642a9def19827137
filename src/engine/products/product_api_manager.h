#pragma once

#include "api/event_sink.h"
#include "api/json/product_bodies.h"
#include "base/containers/tree.h"
#include "base/object/ref_ptr.h"
#include "base/sync/critical_section.h"
#include "base/text/string.h"
#include "base/text/string_buffer.h"
#include "log/trace.h"

class KivFmwMessageRouter;
class KivFmwProductApi;
class KivSetupApiEvents;
class KivSetupChannelFactory;
struct KivFmwProductApiRecord;

// Owns the products' setup modules for one engine, and passes questions, parameters and commands on to them. Any thread
// may call it; the modules are called outside its lock, so they may call back into the engine.
//
// The engine waits for a product's answers under the product's name, so an answer under a name that no loaded product
// has is logged, once for each name: its module was built for another product.
class KivFmwProductApiManager : public KivBasRefObject, KivSetupEventSink {
 public:
  explicit KivFmwProductApiManager(KivSetupApiEvents* hub, KivNamedLogger logger = KivNamedLogger(L"FMW.PRODAPIMGR"));
  ~KivFmwProductApiManager() override;

  // Also listens to the hub, if there is one.
  KivBasResult Initialize(KivFmwMessageRouter* router);

  // Loads the product's module from the folder. FMW_E_ALREADY_REGISTERED when the product is loaded already.
  virtual KivBasResult LoadProductApi(KivBasStringView product, KivBasStringView folder);
  // BAS_E_NOT_FOUND for a product that is not loaded. A module whose Finish fails stays.
  virtual KivBasResult UnloadProductApi(KivBasStringView product);
  // Finishes and drops every module, and answers the first failure.
  virtual KivBasResult UnloadAll();
  // Whether a module is loaded for the product, and so an event under its name is that module's.
  bool Holds(KivBasStringView product);

  // The module's RunCommand, SetParam, GetInfo ("mode", "component_list") and QueryInfo ("product_info",
  // "required_products", "http_header"). KIV_E_SETUP_PRODUCT_NOT_LOADED for an unknown product.
  virtual KivBasResult RunProductCommand(KivBasStringView name, KivBasStringView json, KivBasStringView product);
  virtual KivBasResult SetProductParam(KivBasStringView name, KivBasStringView json, KivBasStringView product);
  virtual KivBasResult GetProductInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json);
  virtual KivBasResult QueryProductInfo(KivBasStringView name, KivBasStringView product, KivBasStringBuffer json);

  // Fills all but the address of `engine_api` for the first product that has this address, else FMW_E_NO_ENDPOINT.
  virtual KivBasResult FindEngineApi(KivBasStringView address, KivSetupApiDescription& engine_api);
  // Appends them in the order of string keys.
  virtual KivBasResult GetProductNames(KivBasStringVector& names);
  // BAS_E_INVALIDARG for a product that is not loaded.
  virtual KivBasResult GetProductBinaries(KivBasStringView product, KivBasStringBuffer product_binary32,
                                          KivBasStringBuffer product_binary64, KivBasStringBuffer engine_binary32,
                                          KivBasStringBuffer engine_binary64);

 protected:
  // Fills in the record's module service and object.
  virtual KivBasResult CreateProductObject(KivBasStringView module_name, KivBasStringView folder,
                                           KivFmwProductApiRecord& record);

 private:
  using Record = KivBasRefPtr<KivFmwProductApiRecord>;

  Record Find(KivBasStringView product);
  KivBasResult Describe(KivFmwProductApiRecord& record);
  KivBasResult Add(KivBasStringView product, const Record& record);
  // Under `lock_`: into the products and the index of their addresses, or into neither.
  KivBasResult Insert(KivBasStringView product, const Record& record);
  void Unindex(KivBasStringView address, KivBasStringView product);
  void Forget(KivBasStringView product);

  KivBasResult OnEvent(KivBasStringView source, KivBasStringView name, KivBasStringView json) override;

  const KivNamedLogger logger_;
  const KivBasRefPtr<KivSetupApiEvents> hub_;
  KivBasRefPtr<KivSetupChannelFactory> channel_factory_;
  KivBasCriticalSection lock_;
  KivBasStringMap<Record> products_;
  // The products of each address of a product's interface, in the order of their names, for the question where the
  // engine side of a module lies.
  KivBasStringMap<KivBasStringSet> addresses_;
  // A module finishes under `lock_` and may raise an event as it does, so the names that events are judged by have a
  // lock of their own.
  KivBasCriticalSection names_lock_;
  KivBasStringSet held_;
  KivBasStringSet strangers_;
  // Last, so that no event meets a manager that is half gone.
  KivSetupSubscription subscription_;
};
