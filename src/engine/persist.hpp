// Files in the save folder are lasting once written, except in the browser: there the folder
// is a copy in memory of what IndexedDB holds, and each write is copied back in the background.
#pragma once

namespace rs {

/// Starts copying the save folder's changes to lasting storage where the file system needs
/// that (the browser); does nothing elsewhere. Call after each write worth keeping.
void persistSavedFiles();

}  // namespace rs
