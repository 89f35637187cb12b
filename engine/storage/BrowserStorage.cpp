#ifdef __EMSCRIPTEN__

#include "engine/storage/BrowserStorage.h"

#include <emscripten/emscripten.h>

namespace engine {
namespace {

// One copy at a time: FS.syncfs calls that overlap do the work twice and may finish out of order.
// The state lives on Module so that the page (and its tests) can wait for the copy to land.
// clang-format off
EM_JS(void, fortvale_storage_sync, (), {
    var state = Module.fortvaleStorage;
    if (!state) state = Module.fortvaleStorage = {running: false, again: false, syncs: 0, errors: 0};
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    function done(error) {
        if (error) {
            state.errors++;
            console.error("Settings could not be stored in the browser: " + error);
        } else {
            state.syncs++;
        }
        if (state.again) {
            state.again = false;
            FS.syncfs(false, done);
            return;
        }
        state.running = false;
    }
    FS.syncfs(false, done);
});

EM_JS(int, fortvale_storage_syncs, (), {
    return Module.fortvaleStorage ? Module.fortvaleStorage.syncs : 0;
});

EM_JS(int, fortvale_storage_pending, (), {
    var state = Module.fortvaleStorage;
    return state && (state.running || state.again) ? 1 : 0;
});
// clang-format on

}  // namespace

void BrowserStorage::fileChanged(const std::string& path) {
    if (path.compare(0, std::char_traits<char>::length(kMountPoint), kMountPoint) != 0) return;
    fortvale_storage_sync();
}

int BrowserStorage::completedSyncs() { return fortvale_storage_syncs(); }

bool BrowserStorage::isSyncPending() { return fortvale_storage_pending() != 0; }

}  // namespace engine

#endif  // __EMSCRIPTEN__
