// How a start-up failure reaches the user: the message box of an interactive run, or stderr
// alone for a benchmark, which scripts run with nobody there to close a box.
#pragma once

// The box with caption "Error", or the same text on stderr in a benchmark.
void ShowError(const char* text);
// For a content file that did not load: on stderr, the full path that was tried, the working
// directory and, when the file is not there, where the demo has to be started from.
void DescribeContentFailure();
