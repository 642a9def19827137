#include "base/sync/hw_exception.h"

#include "base/native/ntdll.h"

namespace {

using Kind = KivBasHwExceptionKind;

constexpr struct {
  NTSTATUS code;
  Kind kind;
} kKinds[] = {
    {STATUS_ACCESS_VIOLATION, Kind::kAccessViolation},
    {STATUS_IN_PAGE_ERROR, Kind::kInPageError},
    {STATUS_BREAKPOINT, Kind::kBreakpoint},
    {STATUS_DATATYPE_MISALIGNMENT, Kind::kMisalignment},
    {STATUS_FLOAT_DIVIDE_BY_ZERO, Kind::kFloatDivideByZero},
    {STATUS_FLOAT_OVERFLOW, Kind::kFloatOverflow},
    {STATUS_FLOAT_UNDERFLOW, Kind::kFloatUnderflow},
    {STATUS_FLOAT_DENORMAL_OPERAND, Kind::kFloatDenormalOperand},
    {STATUS_ILLEGAL_INSTRUCTION, Kind::kIllegalInstruction},
    {STATUS_PRIVILEGED_INSTRUCTION, Kind::kPrivilegedInstruction},
    {STATUS_INTEGER_DIVIDE_BY_ZERO, Kind::kIntegerDivideByZero},
    {STATUS_INTEGER_OVERFLOW, Kind::kIntegerOverflow},
    {STATUS_SINGLE_STEP, Kind::kSingleStep},
    {STATUS_STACK_OVERFLOW, Kind::kStackOverflow},
};

Kind KindOf(uint32_t code) {
  for (const auto& row : kKinds) {
    if (row.code == static_cast<NTSTATUS>(code)) return row.kind;
  }
  return Kind::kOther;
}

}  // namespace

KivBasSyncThreadHwException::KivBasSyncThreadHwException(Kind kind, uint32_t code, const EXCEPTION_POINTERS& pointers)
    : kind_(kind), code_(code), record_(*pointers.ExceptionRecord), context_(*pointers.ContextRecord) {
  // Neither a nested record nor the extended processor state that follows the registers is part of the copy.
  record_.ExceptionRecord = nullptr;
  context_.ContextFlags &= CONTEXT_ALL;
}

void BasTranslateHwException(uint32_t code, const EXCEPTION_POINTERS& pointers) {
  switch (const Kind kind = KindOf(code)) {
    case Kind::kAccessViolation:
      throw KivBasSyncThreadAccessViolationHwException(kind, code, pointers);
    case Kind::kInPageError:
      throw KivBasSyncThreadInPageErrorHwException(kind, code, pointers);
    case Kind::kStackOverflow:
    case Kind::kOther:
      throw KivBasSyncThreadStackOverflowHwException(kind, code, pointers);
    default:
      throw KivBasSyncThreadHwException(kind, code, pointers);
  }
}

void BasTranslateInPageError(uint32_t code, const EXCEPTION_POINTERS& pointers) {
  if (KindOf(code) == Kind::kInPageError) BasTranslateHwException(code, pointers);
}
