/*
 * Numbers the formats that the start tests and the magic table report. The values are written out
 * and have gaps, so a new name can go anywhere without moving the others.
 */
#pragma once

#include <cstdint>

// The formats that KivFmwPayloadScanner knows.
enum KivFmwPayloadType : uint16_t {
  // Also stands for a search without a hit so far: Scan goes on while it has this.
  kPayloadNone = 0,
  kPayloadDosCompress = 152,
  kPayloadHtmlHelp = 290,
  kPayloadTar = 305,
  kPayloadBzip2 = 306,
  kPayloadGzip = 307,
  kPayloadZip = 321,
  kPayloadCabinet = 322,
  kPayloadRar = 323,
  kPayloadArj = 324,
  kPayloadSymbian = 325,
  kPayloadLha = 326,
  kPayloadNsis = 327,
  kPayloadAce = 329,
  kPayloadSevenZip = 330,
  kPayloadAutoIt = 331,
  kPayloadWise = 333,
  kPayloadRdlp = 334,
  kPayloadAmpersandMarked = 339,
  kPayloadPdf = 385,
  kPayloadCpio = 389,
  kPayloadAr = 390,
  kPayloadKgb = 394,
  kPayloadSmartInstallMaker = 395,
  kPayloadNanoZip = 396,
  kPayloadStuffIt = 399,
  kPayloadSqx = 400,
  kPayloadSevenZipSfxConfig = 401,
  kPayloadInstallShield = 405,
  kPayloadAppleDiskImage = 406,
  kPayloadXar = 407,
  kPayloadOldAutoIt = 411,
};
