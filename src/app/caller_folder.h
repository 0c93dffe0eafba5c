// Files the demo writes for the user (the benchmark's CSV file, screenshots) go where the user
// started it. The installed launcher starts the program in its content folder and names the
// folder it was started from in VELLMORA_DEMO_CALLER_DIR.
#pragma once

#include <string>

// A relative path taken from the caller's folder; an absolute path as it is.
std::string InCallerFolder(const std::string& path);
