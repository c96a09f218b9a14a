// CDrives: one Drive made and filed for each letter of the logical drives.
#include "drives.h"
#include "com/create.h"

CDrives::CDrives()
{
    const DWORD present = GetLogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if (!(present & (1u << bit))) continue;
        zyk::com::Ptr<IDrive> drive = zyk::com::Create<IDrive>(CLSID_Drive, nullptr, nullptr, zyk::com::Through::Com);
        if (!drive) continue;
        const wchar_t letter[2] = {static_cast<wchar_t>(L'A' + bit), 0};
        zyk::com::Bstr name(letter);
        if (FAILED(drive->put_Letter(name.Get()))) continue;
        try {
            items_.Put(letter, drive.Get());
        } catch (...) {
            // A drive that cannot be filed is left out, like one that cannot be made.
        }
    }
}
