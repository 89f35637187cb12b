// Runs before the program starts: mounts the persistent folder on IndexedDB and loads what an
// earlier visit stored into it, holding main() back until that is in. The mount point is
// engine::BrowserStorage::kMountPoint; FileUtils asks for the copy back after every write.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  FS.mkdir('/persistent');
  FS.mount(IDBFS, {}, '/persistent');
  addRunDependency('fortvale-storage');
  FS.syncfs(true, function (error) {
    // Without storage (private windows may refuse it) the game still runs, with default settings.
    if (error) console.error('Stored settings could not be loaded: ' + error);
    removeRunDependency('fortvale-storage');
  });
});
