// Device3D's world file: Save and Load of the cameras, fog, lights, textures and objects.
#include "device3d.h"
#include "com/create.h"
#include "com/failure.h"
#include "com/trace.h"
#include "formats/worldline.h"
#include "file/file.h"
#include "worldfile.h"
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <memory>

namespace {

constexpr const char* kSaveFailed = "Failed to Save the World File.";
constexpr const char* kLoadFailed = "Failed to Load the World File.";

// The child that writes a section: the device's own, or for a child that is missing (after
// Free) a fresh one that is not kept, so that the file still holds every section.
template <class Child>
zyk::com::Ptr<Child> Writer(const zyk::com::Ptr<Child>& child, const CLSID& clsid)
{
    return child ? child : zyk::com::Create<Child>(clsid, nullptr, nullptr, zyk::com::Through::Com);
}

// The file to load, under the name as the client gave it, as a byte stream that no other
// program can write to while it is open: other programs may read it, but one that holds it
// open for writing keeps it from being opened, and one that tries to open it for writing
// meanwhile is refused. Null when it cannot be opened or is no disk file (a device such as
// COM1 would keep the reading waiting).
FILE* OpenForLoading(const wchar_t* path)
{
    if (!zyk::file::IsDiskFile(path)) return nullptr;
    const HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd); // closes the handle too
    return f;
}

} // namespace

// Save writes the whole file beside the old one and puts it in its place only once it is
// written and flushed: a save that cannot finish (a full disk, a write that fails on
// closing) leaves the old file as it was. A section whose child cannot be made at all (a
// damaged registration) fails the save before anything is written, since a file without
// it could not be read back.
//
// Both take the file's name as the client gave it, through the wide-character file
// functions: a name is never handed on as another one that the ANSI code page maps it to,
// nor as the part of it before a zero inside it. Both take disk files only: a device, a
// pipe or a console is refused before anything is read or written.
//
// Load holds the file open for its whole length, shared with readers only, so that what
// the first reading checked is what the sections read: no other program writes it
// meanwhile. It reads the file through twice. First every section is read as its Load
// reads it, keeping nothing; only when the whole file has read as a world (every block in
// its place, every section's count met, nothing after the objects but blank lines) is the
// scene changed: each child then loads its own section from where the first reading found
// it. A file that ends early or is not a world fails and leaves the scene as it was, and
// so does one that another program holds open for writing. A UTF-8 byte-order mark in
// front of the file is passed over.
void CDevice3D::WriteOrReadWorld(BSTR filename, bool save)
{
    ZYK_TRACE(save ? "Saving World: %ls.\n" : "Loading World: %ls.\n", filename ? filename : L"");
    if (zyk::file::RunsPastZero(filename)) throw failure(E_FAIL, save ? kSaveFailed : kLoadFailed);
    // A load makes each object's children: their class objects are fetched once for it.
    CreationScope creating;
    if (save) {
        const auto cameras = Writer(cameras_, CLSID_Cameras);
        const auto fog = Writer(fog_, CLSID_Fog);
        const auto lights = Writer(lights_, CLSID_Lights);
        const auto textures = Writer(textures_, CLSID_Textures);
        const auto objects = Writer(objects_, CLSID_Objects);
        if (!cameras || !fog || !lights || !textures || !objects) throw failure(E_FAIL, kSaveFailed);
        // Written as text: each newline is stored as CR LF.
        const bool whole = zyk::file::WriteWholeFile(filename, "w", [&](FILE* f) {
            const long stream = zyk::com::ToHandle(f);
            cameras->Save(stream);
            fog->Save(stream);
            lights->Save(stream);
            textures->Save(stream);
            objects->Save(stream);
            return true;
        });
        ZYK_TRACE("Finished Saving World.\n");
        if (!whole) throw failure(E_FAIL, kSaveFailed);
        return;
    }

    // Read as bytes: character 26 in a name would end a text stream early (worldfile.h).
    FILE* f = OpenForLoading(filename);
    if (!f) throw failure(E_FAIL, kLoadFailed);
    std::unique_ptr<FILE, int (*)(FILE*)> open(f, fclose);
    zyk::formats::SkipWorldMark(f);
    void (*const skims[])(FILE*) = {world::SkimCameras, world::SkimFog, world::SkimLights, world::SkimTextures,
                                    world::SkimObjects};
    fpos_t at[std::size(skims)];
    {
        world::ReadWatch watch(f);
        for (size_t i = 0; i < std::size(skims); ++i) {
            fgetpos(f, &at[i]);
            skims[i](f);
        }
        world::ReadEnd(f);
        if (watch.First() == world::ReadWatch::kEnded) throw failure(E_FAIL, "World File Ended Early.");
        if (watch.First() == world::ReadWatch::kDamaged) throw failure(E_FAIL, kLoadFailed);
    }
    const long stream = zyk::com::ToHandle(f);
    // A missing child (after Free) keeps nothing: its section is passed over.
    auto load = [&](const auto& child, size_t section) {
        if (!child) return;
        fsetpos(f, &at[section]);
        child->Load(stream);
    };
    load(cameras_, 0);
    load(fog_, 1);
    load(lights_, 2);
    load(textures_, 3);
    load(objects_, 4);
    ZYK_TRACE("Finished Loading World.\n");
}

HRESULT CDevice3D::Save(BSTR filename)
{
    return Member([&] { WriteOrReadWorld(filename, true); });
}

HRESULT CDevice3D::Load(BSTR filename)
{
    return Member([&] { WriteOrReadWorld(filename, false); });
}
