// How a finished run ends its process. Once the summary is out and every file the run writes is
// written, taking the world apart (the scene, the loaded templates, every static table) changes
// nothing anyone sees, so a plain build ends the process at once and lets the system take the
// memory back. A sanitizer build tears everything down as before, so the checks keep seeing
// every destructor run; so does the web build, whose runtime has its own way of ending.
#pragma once

/// Whether this build takes the world apart at exit (the sanitizer and web builds).
bool TeardownAtExit();

/// Flushes the standard streams and ends the process with `code` without running destructors.
[[noreturn]] void EndProcessNow(int code);
