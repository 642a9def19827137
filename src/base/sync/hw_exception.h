#pragma once

#include <cstdint>

#include "base/native/windows.h"

enum class KivBasHwExceptionKind : uint32_t {
  kAccessViolation = 1,
  kInPageError,
  kBreakpoint,
  kMisalignment,
  kFloatDivideByZero,
  kFloatOverflow,
  kFloatUnderflow,
  kFloatDenormalOperand,
  kIllegalInstruction,
  kPrivilegedInstruction,
  kIntegerDivideByZero,
  kIntegerOverflow,
  kSingleStep,
  kStackOverflow,
  kOther,
};

// What a thread that asked for translation throws in place of a hardware exception. It keeps its own copy of the record
// and the registers, because the stack that held the system's is gone when it is caught.
class KivBasSyncThreadHwException {
 public:
  KivBasSyncThreadHwException(KivBasHwExceptionKind kind, uint32_t code, const EXCEPTION_POINTERS& pointers);
  virtual ~KivBasSyncThreadHwException() = default;

  KivBasHwExceptionKind GetKind() const { return kind_; }
  uint32_t GetCode() const { return code_; }

  // They point into this object.
  EXCEPTION_POINTERS GetExceptionPointers() { return {&record_, &context_}; }

 protected:
  const EXCEPTION_RECORD& record() const { return record_; }

 private:
  KivBasHwExceptionKind kind_;
  uint32_t code_;
  EXCEPTION_RECORD record_;
  CONTEXT context_;
};

// The two faults that name the memory which could not be reached.
class KivBasSyncThreadMemoryHwException : public KivBasSyncThreadHwException {
 public:
  using KivBasSyncThreadHwException::KivBasSyncThreadHwException;

  const void* GetDataAddress() const { return reinterpret_cast<const void*>(record().ExceptionInformation[1]); }
  const void* GetInstructionAddress() const { return record().ExceptionAddress; }
};

class KivBasSyncThreadAccessViolationHwException : public KivBasSyncThreadMemoryHwException {
 public:
  using KivBasSyncThreadMemoryHwException::KivBasSyncThreadMemoryHwException;
};

class KivBasSyncThreadInPageErrorHwException : public KivBasSyncThreadMemoryHwException {
 public:
  using KivBasSyncThreadMemoryHwException::KivBasSyncThreadMemoryHwException;
};

// Also thrown, with the kind kOther, for every code that has no kind of its own.
class KivBasSyncThreadStackOverflowHwException : public KivBasSyncThreadHwException {
 public:
  using KivBasSyncThreadHwException::KivBasSyncThreadHwException;
};

// Throws the class that stands for `code`.
[[noreturn]] void BasTranslateHwException(uint32_t code, const EXCEPTION_POINTERS& pointers);

// Throws for an in-page error and returns for anything else.
void BasTranslateInPageError(uint32_t code, const EXCEPTION_POINTERS& pointers);
