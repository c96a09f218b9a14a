// The drive list and single drives, compared with GetLogicalDrives, GetDriveTypeA and
// GetDiskFreeSpaceA.
#include "system_fixture.h"
#include <vector>

using sys_test::New;
using sys_test::Take;

namespace {

// Reads the GetLogicalDrives mask, where bit 0 is A and bit 25 is Z, from the top bit down: a mask
// with bits 2 and 3 set (C and D) gives D then C.
std::vector<wchar_t> LettersHighestFirst()
{
    std::vector<wchar_t> letters;
    DWORD present = GetLogicalDrives();
    for (int bit = 25; bit >= 0; --bit)
        if (present & (1u << bit)) letters.push_back(static_cast<wchar_t>(L'A' + bit));
    return letters;
}

// Reads the Letter of an item that answers IDrive; "?" marks one that does not, so the comparison
// fails instead of crashing.
std::wstring LetterOf(IDispatch* d)
{
    IDrive* drive = testkit::As<IDrive>(d, IID_IDrive);
    if (!drive) return L"?";
    BSTR s = nullptr;
    drive->get_Letter(&s);
    drive->Release();
    return Take(s);
}

// Caps a byte count at 0x7FFFFFFF, the largest long: 1073741824 bytes pass unchanged, while
// 200000000000 becomes 0x7FFFFFFF.
long Clamped(unsigned long long bytes) { return bytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<long>(bytes); }

} // namespace

TEST(Drives, EveryLogicalDriveHighestLetterFirst)
{
    IDrives* drives = New<IDrives>(L"ZYKSystem.Drives", IID_IDrives);
    ASSERT_NE(drives, nullptr);
    const std::vector<wchar_t> letters = LettersHighestFirst();
    // At least one drive is required, since letters[0] and letters.back() are read below.
    ASSERT_GE(letters.size(), 1u);
    long count = 0;
    EXPECT_EQ(drives->get_Count(&count), S_OK);
    ASSERT_EQ(count, static_cast<long>(letters.size()));

    for (long i = 1; i <= count; ++i) {
        VARIANT item;
        VariantInit(&item);
        ASSERT_EQ(drives->Item(testkit::VarI4(i), &item), S_OK);
        ASSERT_EQ(V_VT(&item), VT_DISPATCH);
        EXPECT_EQ(LetterOf(V_DISPATCH(&item)), std::wstring(1, letters[i - 1]));
    }
    VARIANT item;
    VariantInit(&item);
    // A VT_I2 index is accepted as well as VT_I4; 1 names the highest letter.
    EXPECT_EQ(drives->Item(testkit::VarI2(1), &item), S_OK);
    EXPECT_EQ(LetterOf(V_DISPATCH(&item)), std::wstring(1, letters[0]));

    // By letter: exactly one upper-case letter.
    const wchar_t first[2] = {letters.back(), 0};
    // The lowest present letter is looked up by its single upper-case character.
    VARIANT key = testkit::VarBstr(first);
    VariantInit(&item);
    EXPECT_EQ(drives->Item(key, &item), S_OK);
    EXPECT_EQ(LetterOf(V_DISPATCH(&item)), std::wstring(first));
    EXPECT_EQ(V_VT(&key), VT_BSTR); // the caller's index is left alone
    VariantClear(&key);
    // Lower case, a trailing colon, a root path and the empty string are each refused.
    for (const wchar_t* wrong : {L"c", L"C:", L"C:\\", L""}) {
        key = testkit::VarBstr(wrong);
        VariantInit(&item);
        EXPECT_EQ(drives->Item(key, &item), E_INVALIDARG) << testkit::Narrow(wrong);
        VariantClear(&key);
    }
    // A letter that no drive has.
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        if (GetLogicalDrives() & (1u << (c - L'A'))) continue;
        const wchar_t missing[2] = {c, 0};
        key = testkit::VarBstr(missing);
        EXPECT_EQ(drives->Item(key, &item), E_INVALIDARG);
        VariantClear(&key);
        break;
    }
    // Index 0 is below the 1-based range and count + 1 above it; a VT_R8 is refused even with the
    // value 1.0.
    EXPECT_EQ(drives->Item(testkit::VarI4(0), &item), E_INVALIDARG);
    EXPECT_EQ(drives->Item(testkit::VarI4(count + 1), &item), E_INVALIDARG);
    EXPECT_EQ(drives->Item(testkit::VarR8(1.0), &item), E_INVALIDARG);

    // The enumerator yields the same order.
    IUnknown* u = nullptr;
    ASSERT_EQ(drives->get__NewEnum(&u), S_OK);
    IEnumVARIANT* e = nullptr;
    ASSERT_EQ(u->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
    u->Release();
    size_t seen = 0;
    VARIANT v;
    VariantInit(&v);
    // With one element requested, the fetched-count pointer may be null; Next returns S_FALSE once
    // the list is exhausted, which ends the loop.
    while (e->Next(1, &v, nullptr) == S_OK) {
        ASSERT_LT(seen, letters.size());
        EXPECT_EQ(LetterOf(V_DISPATCH(&v)), std::wstring(1, letters[seen]));
        ++seen;
        VariantInit(&v);
    }
    EXPECT_EQ(seen, letters.size());
    e->Release();
    drives->Release();
}

TEST(Drive, SpaceAndTypeAreThoseOfThePlatform)
{
    IDrive* drive = New<IDrive>(L"ZYKSystem.Drive", IID_IDrive);
    ASSERT_NE(drive, nullptr);
    BSTR letter = SysAllocString(L"C");
    EXPECT_EQ(drive->put_Letter(letter), S_OK);
    SysFreeString(letter);
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &total));
    // 1ull makes the product 64-bit: 8 sectors per cluster, 512 bytes per sector and 30000000
    // clusters give 122880000000, which 32 bits cannot hold.
    const unsigned long long totalBytes = 1ull * spc * bps * total;
    long v = 0;
    EXPECT_EQ(drive->get_TotalSpace(&v), S_OK);
    // The drive reports the clamped total, so a disk larger than 0x7FFFFFFF bytes reads as exactly
    // 0x7FFFFFFF.
    EXPECT_EQ(v, Clamped(totalBytes));
    EXPECT_GT(v, 0); // never a wrapped, negative size
    EXPECT_EQ(drive->get_FreeSpace(&v), S_OK);
    EXPECT_GE(v, 0);
    std::printf("drive C: %llu bytes in all (%u x %u x %u), reported %ld\n", totalBytes, static_cast<unsigned>(spc),
                static_cast<unsigned>(bps), static_cast<unsigned>(total), v);
    dt_Types type = dt_Unknown;
    EXPECT_EQ(drive->get_Type(&type), S_OK);
    // dt_Types values are compared directly with GetDriveTypeA's return.
    EXPECT_EQ(type, static_cast<dt_Types>(GetDriveTypeA("C:\\")));
    BSTR s = nullptr;
    EXPECT_EQ(drive->get_Letter(&s), S_OK);
    EXPECT_EQ(Take(s), L"C");
    drive->Release();
}

TEST(Drive, ADriveThatIsNotThereFailsWithItsText)
{
    IDrive* drive = New<IDrive>(L"ZYKSystem.Drive", IID_IDrive);
    ASSERT_NE(drive, nullptr);
    wchar_t missing[2] = {0, 0};
    // Runs from Z down to D and overwrites, so it ends on the lowest absent letter from D onwards;
    // A to C are never chosen.
    for (wchar_t c = L'Z'; c >= L'D'; --c)
        if (!(GetLogicalDrives() & (1u << (c - L'A')))) missing[0] = c;
    ASSERT_NE(missing[0], 0);
    BSTR letter = SysAllocString(missing);
    EXPECT_EQ(drive->put_Letter(letter), S_OK);
    SysFreeString(letter);
    long v = 5;
    testkit::ClearError();
    EXPECT_EQ(drive->get_FreeSpace(&v), E_FAIL);
    // A failed query zeroes the output rather than leaving the 5.
    EXPECT_EQ(v, 0);
    testkit::ErrorRecord e = testkit::TakeError();
    EXPECT_EQ(e.description, testkit::SystemText(E_FAIL) + L"Failed to obtain amount of free disk space.");
    EXPECT_EQ(e.guid, IID_IDrive);
    EXPECT_EQ(e.source, L"ZYKSystem.Drive.1");
    v = 5;
    EXPECT_EQ(drive->get_TotalSpace(&v), E_FAIL);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(testkit::TakeError().description,
              testkit::SystemText(E_FAIL) + L"Failed to obtain total amount of disk space.");
    dt_Types type = dt_Fixed;
    EXPECT_EQ(drive->get_Type(&type), S_OK);
    // Type still succeeds for an absent drive and gives DRIVE_NO_ROOT_DIR.
    EXPECT_EQ(type, static_cast<dt_Types>(DRIVE_NO_ROOT_DIR));

    // A long letter text is kept whole and cannot overrun the root path.
    BSTR longText = SysAllocStringLen(nullptr, 1000);
    for (int i = 0; i < 1000; ++i) longText[i] = L'Q';
    EXPECT_EQ(drive->put_Letter(longText), S_OK);
    BSTR back = nullptr;
    EXPECT_EQ(drive->get_Letter(&back), S_OK);
    EXPECT_EQ(SysStringLen(back), 1000u);
    SysFreeString(back);
    SysFreeString(longText);
    // A thousand Qs name no drive, so the space query fails.
    EXPECT_EQ(drive->get_FreeSpace(&v), E_FAIL);

    // A letter outside the ANSI code page (a full-width C) names no drive, not drive C.
    BSTR wide = SysAllocString(L"\xFF23");
    EXPECT_EQ(drive->put_Letter(wide), S_OK);
    SysFreeString(wide);
    EXPECT_EQ(drive->get_Type(&type), S_OK);
    EXPECT_EQ(type, static_cast<dt_Types>(DRIVE_NO_ROOT_DIR));
    EXPECT_EQ(drive->get_TotalSpace(&v), E_FAIL);
    drive->Release();
}
