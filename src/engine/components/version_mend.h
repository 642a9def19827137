#pragma once

// The setup's Version in the registry, which follows what the record holds of the setup's components: written by a
// replacement of its files, and mended by a start where a power cut lost its change.

#include "api/worker/proxies.h"

class KivSetupResourceHolder;

// Writes the setup's Version where `version` is not empty, and flushes it with the backup folder that holds the
// record: the journal says what is to be done until both are on the disk, so its delete must not outlast them in a
// power cut.
KivBasResult SetupSaveVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivSetupWorkerFileProxy& worker,
                              KivBasStringView version, bool flushes = true);

// Where no journal is left, the setup's Version agrees with what the record holds of its components, as the last run
// left both. A power cut may lose the Version's change on a system that writes no key when asked: `version` is then
// the one that the record says, and empty where they agree or there is no installed setup.
KivBasResult SetupFindVersionToMend(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasString& version);
// Writes and flushes it. Needs the worker.
KivBasResult SetupMendVersion(KivSetupResourceHolder& context, KivNamedLogger logger, KivBasStringView version);
