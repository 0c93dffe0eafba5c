// Plain Win32 scalar types, result codes and small records. No functions: code that only
// needs the types (the scene model, the D3D9 type header) includes this alone.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using FLOAT = float;
using HRESULT = std::int32_t;
using ATOM = WORD;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using HANDLE = void*;

// Gives each handle kind a pointer to its own incomplete struct, so the compiler rejects an HDC
// where an HWND is expected. HANDLE, a plain void*, has no such check.
#define DECLARE_VELLMORA_HANDLE(name) \
    struct name##__;                  \
    using name = name##__*
DECLARE_VELLMORA_HANDLE(HWND);
DECLARE_VELLMORA_HANDLE(HINSTANCE);
DECLARE_VELLMORA_HANDLE(HICON);
DECLARE_VELLMORA_HANDLE(HCURSOR);
DECLARE_VELLMORA_HANDLE(HBRUSH);
DECLARE_VELLMORA_HANDLE(HMENU);
DECLARE_VELLMORA_HANDLE(HDC);
#undef DECLARE_VELLMORA_HANDLE
using HMODULE = HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK

// Only the sign decides, so S_FALSE (1) counts as success. Comparing with S_OK would treat it as a
// failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The failure codes have the top bit set and do not fit a signed 32-bit literal. The cast makes
// them negative, which FAILED tests for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// In Win32 right and bottom lie just outside the rectangle, so the width is right - left with
// nothing added.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct POINT {
    LONG x;
    LONG y;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// The halves overlay the 64-bit value with the low one first, which matches QuadPart on a
// little-endian machine only.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
// The WORD casts keep a negative lo from spilling into the upper half, and hi is widened to DWORD
// before the shift to keep it unsigned. MAKELONG(1, 2) is 0x00020001.
#define MAKELONG(lo, hi) \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
// Going through DWORD stops a set bit 31 from being copied into the upper half of a 64-bit WPARAM.
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
