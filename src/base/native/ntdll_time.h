#pragma once

// The native API's calendar and its source of unique values.

#include "base/native/ntdll.h"

struct TIME_FIELDS {
  USHORT Year;
  USHORT Month;
  USHORT Day;
  USHORT Hour;
  USHORT Minute;
  USHORT Second;
  USHORT Milliseconds;
  USHORT Weekday;
};

extern "C" {

void NTAPI RtlTimeToTimeFields(const LARGE_INTEGER* time, TIME_FIELDS* fields);
BOOLEAN NTAPI RtlTimeFieldsToTime(const TIME_FIELDS* fields, LARGE_INTEGER* time);
NTSTATUS NTAPI RtlLocalTimeToSystemTime(const LARGE_INTEGER* local_time, LARGE_INTEGER* system_time);
NTSTATUS NTAPI RtlSystemTimeToLocalTime(const LARGE_INTEGER* system_time, LARGE_INTEGER* local_time);
NTSTATUS NTAPI ZwAllocateUuids(uint64_t* time, ULONG* range, ULONG* sequence, uint8_t* node);

}  // extern "C"
