// Loading in two halves, for callers that keep the device's thread free of file work: the
// first half (reading, decoding) runs on any thread and needs no device; the second makes the
// device object from its result on the device's thread. Together they give what the one-call
// D3DX creator gives.
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

namespace vellmora::d3dx {

// Reads and decodes an image file as D3DXCreateTextureFromFileA does on a device with these
// capabilities (its texture size limits), into *decoded (its full mip chain). The same failures
// as that call; on failure *decoded is null.
HRESULT DecodeTextureFromFileA(LPCSTR srcFile, const D3DCAPS9* caps, ID3DXBuffer** decoded);
// The texture D3DXCreateTextureFromFileA would have made from the file that was decoded.
// D3DERR_INVALIDCALL for a buffer that DecodeTextureFromFileA did not make.
HRESULT CreateTextureFromDecoded(IDirect3DDevice9* device, ID3DXBuffer* decoded, IDirect3DTexture9** texture);

}  // namespace vellmora::d3dx

namespace vellmora::d3dx {

// Reads and compiles an effect file as D3DXCreateEffectFromFileA does, into *compiled; the same
// failures and the same compiler text in *compilationErrors.
HRESULT CompileEffectFromFileA(LPCSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                               ID3DXBuffer** compiled, ID3DXBuffer** compilationErrors);
// The effect D3DXCreateEffectFromFileA would have made from the file that was compiled. A
// compiled effect makes one effect: D3DERR_INVALIDCALL for one already used, or for a buffer
// that CompileEffectFromFileA did not make.
HRESULT CreateEffectFromCompiled(IDirect3DDevice9* device, ID3DXBuffer* compiled, ID3DXEffect** effect,
                                 ID3DXBuffer** compilationErrors);

// The files an effect file reaches through #include, found as the effect compiler finds them
// (next to the including file, backslashes separating folders, within the compiler's bounds),
// also those an #if leaves out, for callers that watch an effect's files. E_OUTOFMEMORY, or
// D3DERR_INVALIDCALL for a null argument.
HRESULT ListEffectIncludesA(LPCSTR srcFile, std::vector<std::string>* files);

}  // namespace vellmora::d3dx
