// Where the texture store looks for a texture file (see texturepath.h).
#include "texturepath.h"
#include "storecall.h"
#include "com/text.h"
#include "file/file.h"

#include <ddraw.h>
#include <cstdio>
#include <cstring>

namespace {

// The texture folder that names are tried under first.
char g_texturePath[512] = "";

// folder + name into a buffer of the platform's path limit; false when it does not fit.
bool JoinPath(char (&out)[kStoreNameMax + 1], const char* folder, const char* name)
{
    const size_t a = strlen(folder), b = strlen(name);
    if (a + b > kStoreNameMax) return false;
    memcpy(out, folder, a);
    memcpy(out + a, name, b + 1);
    return true;
}

} // namespace

// The folder is the store's: read and set under its lock, and files opened outside it.
std::string SetTexturePath(const char* path)
{
    StoreCall call;
    const size_t n = path ? strnlen(path, sizeof g_texturePath - 1) : 0;
    if (n) memcpy(g_texturePath, path, n);
    g_texturePath[n] = 0;
    return std::string(g_texturePath, n);
}

bool FitsTextureFolder(const char* name)
{
    StoreCall call;
    return strlen(g_texturePath) + strlen(name) <= kStoreNameMax;
}

HRESULT FindTextureFile(const char* name, char (&path)[kStoreNameMax + 1])
{
    char folder[sizeof g_texturePath];
    {
        StoreCall call;
        memcpy(folder, g_texturePath, sizeof folder);
    }
    if (!JoinPath(path, folder, name)) return E_INVALIDARG;
    // The names are exact ANSI text: widened back, they reach the file system as given.
    // Disk files only: a device such as COM1 would keep its reader waiting.
    if (zyk::file::IsDiskFile(path)) return S_OK;
    char sdk[kSdkMediaPathSize];
    if (GetSdkMediaPath(sdk) && JoinPath(path, sdk, name) && zyk::file::IsDiskFile(path)) return S_OK;
    return DDERR_NOTFOUND;
}

bool GetSdkMediaPath(char (&out)[kSdkMediaPathSize])
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char value[512] = {};
    DWORD size = sizeof value, type = 0;
    const LONG rc = RegQueryValueExA(key, "DXSDK Samples Path", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    const size_t n = strlen(value);
    memcpy(out, value, n);
    memcpy(out + n, "\\D3DIM\\Media\\", 14);
    return true;
}
