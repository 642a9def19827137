/*
 * Names the keys and shared values by which the log's code looks things up in configuration
 * sections. Sections compare key names exactly, so a change of spelling or case here makes the key
 * in existing configurations count as absent.
 */
#pragma once

// The keys of a log configuration, and the values that several kinds of section share. docs/logging.md explains them.

#include "base/text/string_view.h"

// Selects the kind of a section, except for the root, which is known by its name. AppenderType and
// LayoutType then select the class within a kind.
inline constexpr KivBasStringView kLogKeyType = L"Type";
inline constexpr KivBasStringView kLogTypeLogger = L"Logger";
inline constexpr KivBasStringView kLogTypeAppender = L"Appender";
inline constexpr KivBasStringView kLogTypeLayout = L"Layout";

inline constexpr KivBasStringView kLogTrue = L"true";
inline constexpr KivBasStringView kLogFalse = L"false";

inline constexpr KivBasStringView kLogKeyAddAppenders = L"AddAppenders";
inline constexpr KivBasStringView kLogKeyAdditive = L"Additive";
// ConfigureLogger reads this from the root section.
inline constexpr KivBasStringView kLogKeyMaxQueueSize = L"MaxQueueSize";
inline constexpr KivBasStringView kLogKeySeverity = L"Severity";

inline constexpr KivBasStringView kLogKeyAppenderType = L"AppenderType";
inline constexpr KivBasStringView kLogKeyBreakSeverity = L"BreakSeverity";
inline constexpr KivBasStringView kLogKeyDaysCount = L"DaysCount";
inline constexpr KivBasStringView kLogKeyFileName = L"FileName";
inline constexpr KivBasStringView kLogKeyFilesCount = L"FilesCount";
inline constexpr KivBasStringView kLogKeyImmediateWrite = L"ImmediateWrite";
// Spelled like kLogTypeLayout, but this is the key with which an appender names its layout.
inline constexpr KivBasStringView kLogKeyLayout = L"Layout";
inline constexpr KivBasStringView kLogKeySize = L"Size";
inline constexpr KivBasStringView kLogKeyTarget = L"Target";

inline constexpr KivBasStringView kLogKeyFooter = L"Footer";
inline constexpr KivBasStringView kLogKeyFormat = L"Format";
inline constexpr KivBasStringView kLogKeyHeader = L"Header";
inline constexpr KivBasStringView kLogKeyLayoutType = L"LayoutType";
