// Runs inside railsite.js before the game starts. The game finds its content at /content (packed
// into railsite.data) and keeps its progress in /saves, a folder kept in the browser's
// IndexedDB: read in before main() runs, and written back each time the game reports a write
// (a set in the progress store, window.json), so the progress outlives a reload or a closed tab.
Module["preRun"] = Module["preRun"] || [];
if (typeof Module["preRun"] === "function") Module["preRun"] = [Module["preRun"]];
Module["preRun"].push(function () {
  ENV["RAILSITE_CONTENT"] = "/content";
  ENV["RAILSITE_SAVE_DIR"] = "/saves";
  FS.mkdir("/saves");
  FS.mount(IDBFS, {}, "/saves");
  addRunDependency("saves");
  FS.syncfs(true, function (err) {
    if (err) console.error("railsite: the saved progress cannot be read from IndexedDB (" + err + "); this run starts without it");
    removeRunDependency("saves");
  });
});

// One write-back at a time; writes reported meanwhile are all taken by one more after it.
var savesInFlight = false;
var savesAgain = false;
Module["persistSavedFiles"] = function () {
  if (savesInFlight) {
    savesAgain = true;
    return;
  }
  savesInFlight = true;
  FS.syncfs(false, function (err) {
    savesInFlight = false;
    if (err) console.error("railsite: the progress cannot be written to IndexedDB (" + err + ")");
    if (savesAgain) {
      savesAgain = false;
      Module["persistSavedFiles"]();
    }
  });
};
// True once every reported write has reached IndexedDB.
Module["savedFilesSettled"] = function () {
  return !savesInFlight && !savesAgain;
};
