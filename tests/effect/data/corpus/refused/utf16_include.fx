// Includes a file saved as UTF-16.
#include "utf16.fxh"
