// Shell operations on files.
#pragma once

// Deletes the file or folder to the recycle bin without questions or
// progress.  A path of MAX_PATH characters or more, or one with wildcards,
// is refused.  Returns 1 on success.
int Shell_RecycleFile(const char *path);
