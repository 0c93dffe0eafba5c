// The executable's entry: the program proper starts in WinMain.
#include <windows.h>

#include "app/application.h"

int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }
