#pragma once

// What the engine and the elevated worker ask of each other. KivSetupWritePayload and KivSetupReadPayload turn these
// records into bytes and back, and api/worker/client.h sends them.

#include "api/modes.h"
#include "api/names.h"
#include "api/worker/payload.h"
#include "base/outcomes.h"

// Whether the engine answers `outcome` of a `Request` itself, so that neither side traces it as a failure: what is not
// there, and what is in use for a request that may meet that (`kMayMeetInUse`), which the engine leaves for the
// restart.
template <typename Request>
constexpr bool SetupIsAnsweredByEngine(KivBasResult outcome) {
  if constexpr (requires { Request::kMayMeetInUse; }) {
    if (KivBasIsInUse(outcome)) return true;
  }
  return KivBasIsNotThere(outcome);
}

// The code of the worker's replies, whose payload is the operation's result.
inline constexpr uint32_t kWorkerReplyCode = 200;

// Ends the worker, which first starts the clean-up if one is armed. It has no payload and gets no reply.
inline constexpr uint32_t kWorkerFinishCode = 102;

// The worker asks which object serves an address that it does not know. The engine fills in the rest and replies with
// this record under the same code.
struct KivSetupProductApiQuery {
  static constexpr uint32_t kCode = 101;
  static KivBasResult Fields(auto& r, auto wire) {
    return wire(r.address, r.path, r.guid, r.binary32bit, r.binary64bit);
  }

  KivBasString address{};
  KivBasString path{};
  KivBasGuid guid{};
  KivBasString binary32bit{};
  KivBasString binary64bit{};
};

// In the two registry requests the root is the number of a predefined key such as HKEY_LOCAL_MACHINE, and the last
// part of the path is the name of the value or key.
struct KivSetupSetRegistryValueRequest {
  static constexpr uint32_t kCode = 201;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.value, r.path, r.root); }

  KivBasString value{};
  KivBasString path{};
  uint32_t root = 0;
};

enum class KivSetupRegistryItem : uint32_t { kValue, kKey };

struct KivSetupDeleteFromRegistryRequest {
  static constexpr uint32_t kCode = 202;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.path, r.root, r.item); }

  KivBasString path{};
  uint32_t root = 0;
  KivSetupRegistryItem item = KivSetupRegistryItem::kValue;
};

// A target that is moved aside gets ".old" appended and goes at the next restart.
enum class KivSetupCopyMode : uint32_t { kFailIfExists, kOverwrite, kOverwriteOrMoveAside };

// When a new file's data is flushed to the disk. A file that replaces another is always flushed before it takes the
// name; one that the engine later puts in the place of a file that it moves aside asks for kBeforeItsName, so that
// the old file never goes before the new data is on the disk. A file that takes a free name for good loses nothing if
// its data never arrives, and is not flushed.
enum class KivSetupFlush : uint32_t { kWhereItReplaces, kBeforeItsName };

struct KivSetupCopyFileRequest {
  static constexpr uint32_t kCode = 203;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.source, r.folder, r.mode, r.flush); }

  KivBasString source{};
  KivBasString folder{};
  KivSetupCopyMode mode = KivSetupCopyMode::kFailIfExists;
  KivSetupFlush flush = KivSetupFlush::kWhereItReplaces;
};

// Copies each file into the folder as the request above does, in their order, all with one mode and one flush, and
// stops at the first that fails, which the worker's log names. A missing file gives BAS_E_FILE_NOT_FOUND. One request
// opens the folder once for them all.
struct KivSetupCopyFilesRequest {
  static constexpr uint32_t kCode = 209;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.sources, r.folder, r.mode, r.flush); }

  KivBasStringVector sources{};
  KivBasString folder{};
  KivSetupCopyMode mode = KivSetupCopyMode::kFailIfExists;
  KivSetupFlush flush = KivSetupFlush::kWhereItReplaces;
};

struct KivSetupDeleteFileRequest {
  static constexpr uint32_t kCode = 204;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.at_reboot, r.path); }

  bool at_reboot = false;
  KivBasString path{};
};

struct KivSetupDeleteTreeAtRebootRequest {
  static constexpr uint32_t kCode = 205;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.folder); }

  KivBasString folder{};
};

struct KivSetupDeleteTreeRequest {
  static constexpr uint32_t kCode = 206;
  static constexpr bool kMayMeetInUse = true;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.folder); }

  KivBasString folder{};
};

struct KivSetupWriteTextFileRequest {
  static constexpr uint32_t kCode = 207;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.path, r.text, r.flush); }

  KivBasString path{};
  KivBasString text{};
  KivSetupFlush flush = KivSetupFlush::kWhereItReplaces;
};

// Moves each file into the folder under its own name, in their order, through both folders' checked handles, so that
// none ever exists in part; a file of that name there is replaced. A file that is not there, nor its folder, is passed
// over; one of its name there that is in use, as a running program, is not replaced: BAS_E_SHARING_VIOLATION. The
// files must lie on the folder's volume. The folder is made where it is missing, unless none of the files'
// folders is there. The first failure ends it, and the worker's log names its file. Each folder is opened once for a
// run of its files.
struct KivSetupMoveFilesRequest {
  static constexpr uint32_t kCode = 208;
  static constexpr bool kMayMeetInUse = true;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.sources, r.folder); }

  KivBasStringVector sources{};
  KivBasString folder{};
};

// Returns once the names made, renamed and deleted in each folder, and the values of each key below
// HKEY_LOCAL_MACHINE, are on the disk, so that what is changed after it cannot outlast them in a power cut. A folder
// or key that is not there is passed over. Each folder is reached as a copy reaches its folder.
struct KivSetupFlushRequest {
  static constexpr uint32_t kCode = 210;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.folders, r.keys); }

  KivBasStringVector folders{};
  KivBasStringVector keys{};
};

// When the worker ends it starts the program, or itself if none is named, to delete the folders once the process is
// gone. The program must be signed, and a folder that holds a quote or a '|' gives BAS_E_INVALIDARG.
struct KivSetupArmCleanupRequest {
  static constexpr uint32_t kCode = 300;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.program, r.process_id, r.folders); }

  KivBasString program{};
  uint32_t process_id = 0;
  KivBasStringVector folders{};
};

// The clean-up then also restarts Windows.
struct KivSetupArmRestartRequest {
  static constexpr uint32_t kCode = 301;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.close_applications, r.timeout_ms, r.process_id); }

  bool close_applications = false;
  uint32_t timeout_ms = 0;
  uint32_t process_id = 0;
};

// The selection is that of KivSetupLogMover::Collect.
struct KivSetupLogPackRequest {
  static constexpr uint32_t kCode = 302;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.selection, r.cabinet); }

  uint32_t selection = 0;
  KivBasString cabinet{};
};

// The steps are the text of KivSetupPostInstallOrganizer::BuildMergedText.
struct KivSetupStorePostInstallRequest {
  static constexpr uint32_t kCode = 401;
  static KivBasResult Fields(auto& r, auto wire) { return wire(r.steps, r.restart_mode); }

  KivBasString steps{};
  KivSetupRestartMode restart_mode = KivSetupRestartMode::kNone;
};
