// The browser build's persistent folder: an IndexedDB-backed mount of emscripten's file system.
// The page's start-up script (web/pre.js) mounts it and loads what an earlier visit stored before
// main() runs; every change FileUtils makes in it is copied back to IndexedDB straight away, so
// settings and scores survive a reload. Compiled only under emscripten.
#pragma once

#ifdef __EMSCRIPTEN__

#include <string>

namespace engine {

class BrowserStorage {
public:
    /// Where the folder is mounted; web/pre.js mounts the same path.
    static constexpr const char* kMountPoint = "/persistent/";

    BrowserStorage() = delete;

    /// Called by FileUtils after it wrote, renamed or removed `path`. Inside the mount, starts a
    /// copy to IndexedDB; changes made while one runs are carried by one more copy after it.
    static void fileChanged(const std::string& path);
    /// Copies finished since the page was loaded, and whether one is running or due. The page
    /// reads the same numbers from Module.fortvaleStorage.
    static int completedSyncs();
    static bool isSyncPending();
};

}  // namespace engine

#endif  // __EMSCRIPTEN__
