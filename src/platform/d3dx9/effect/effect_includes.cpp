// ListEffectIncludesA: the include scanner of the compiler, for callers that watch files.
#include "include_scan.h"

#include <api_guard.h>
#include <d3dx9_deferred.h>

HRESULT vellmora::d3dx::ListEffectIncludesA(LPCSTR srcFile, std::vector<std::string>* files) {
    if (srcFile == nullptr || files == nullptr)
        return vellmora::Refuse("ListEffectIncludesA", "no file name or no place for the list");
    return vellmora::Guarded("ListEffectIncludesA", [&]() -> HRESULT {
        *files = effect::ScanIncludes(srcFile);
        return D3D_OK;
    });
}
