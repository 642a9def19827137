#pragma once

#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"

class KivSetupChannelFactory;

// An object of a product's module that the engine or the worker creates, owns and connects. One that the worker hosts
// opens a channel under its product's address in Initialize, and serves requests there.
class KivFmwModuleObject : public KivBasRefObject {
 public:
  // The object takes a reference to the factory if it keeps it.
  virtual KivBasResult Initialize(KivSetupChannelFactory& factory) = 0;
  // Comes before the object is released and its module unloaded: its threads must have ended when this returns.
  virtual KivBasResult Finish() = 0;
};

// What a product's module hands the engine for kProductClassId. Any thread may call it. The names are in api/names.h
// and the bodies in api/json/product_bodies.h.
//
// The engine waits without limit for two events, which a module raises through the hub with its product's name as the
// source: exactly one "exec_prod_finished" for each command "execute", also after "cancel", and exactly one
// "product_cleanup_finished" for each parameter "product_cleanup".
class KivFmwProductApi : public KivFmwModuleObject {
 public:
  // "mode", "component_list", and whatever the page asks of this product.
  virtual KivBasResult GetInfo(KivBasStringView name, KivBasStringBuffer json) = 0;
  // "api_info", "product_info", "required_products" and "http_header".
  virtual KivBasResult QueryInfo(KivBasStringView name, KivBasStringBuffer json) = 0;
  // "mode", "properties", "execute", "cancel", and whatever the page tells this product.
  virtual KivBasResult RunCommand(KivBasStringView name, KivBasStringView json) = 0;
  // "install_base_path", "setup_files_path", "http_header" and "product_cleanup".
  virtual KivBasResult SetParam(KivBasStringView name, KivBasStringView json) = 0;
};
