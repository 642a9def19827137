#pragma once

#include "base/native/os_info.h"
#include "base/object/ref_ptr.h"
#include "base/text/string_buffer.h"

// Answers questions about Windows, the user and the session, on any thread.
class KivBasSystemInfoService : public KivBasRefObject {
 public:
  // The facts must outlive the service.
  explicit KivBasSystemInfoService(const KivBasOsInfo& os = BasOsInfo()) : os_(os) {}

  // Null when memory runs out.
  static KivBasRefPtr<KivBasSystemInfoService> Create() { return KivBasMakeRef<KivBasSystemInfoService>(); }

  virtual bool IsWindowsXP() { return KivBasIsWindowsXP(os_); }
  virtual bool IsWindows7() { return IsWorkstation(6, 1); }
  virtual bool IsWindows8() { return IsWorkstation(6, 2); }
  virtual bool IsWindows2000() { return IsWorkstation(5, 0); }
  virtual bool IsWindowsServer2003() { return KivBasIsWindowsServer2003(os_); }
  // Also true for R2.
  virtual bool IsWindowsServer2008() { return IsServer(6, 0) || IsServer(6, 1); }
  virtual bool IsWindowsServer2008R2() { return IsServer(6, 1); }
  virtual bool IsWindowsVista() { return IsWorkstation(6, 0); }
  virtual bool IsWindows81() { return IsWorkstation(6, 3); }
  virtual bool IsWindowsServer2012() { return IsServer(6, 2); }
  virtual bool IsWindowsServer2012R2() { return IsServer(6, 3); }

  virtual bool IsPersonalSuite();
  virtual bool IsEnterpriseSuite();
  virtual bool IsStorageServerSuite();
  virtual bool IsBladeSuite();
  virtual bool IsDatacenterSuite();

  virtual KivBasArchitecture GetNativeArchitecture() { return os_.native_architecture; }
  virtual uint32_t GetServicePackMajor() { return os_.service_pack_major; }

  // Empty outside a domain.
  virtual KivBasResult GetDnsDomain(KivBasStringBuffer domain);
  virtual KivBasResult GetUserName(KivBasStringBuffer name);
  virtual KivBasResult GetCurrentSessionId(uint32_t& session);
  virtual KivBasResult GetProcessSessionId(uint32_t process_id, uint32_t& session);

 private:
  bool IsWorkstation(uint32_t major, uint32_t minor) const {
    return os_.IsVersion(major, minor) && os_.IsWorkstation();
  }
  bool IsServer(uint32_t major, uint32_t minor) const { return os_.IsVersion(major, minor) && !os_.IsWorkstation(); }
  bool HasSuite(uint32_t suite) const { return (os_.suite_mask & suite) != 0; }

  const KivBasOsInfo& os_;
};

KivBasResult KivBasCreateSystemInfoService(KivBasRefPtr<KivBasSystemInfoService>& service);
