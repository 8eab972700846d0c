/*
 * Checks that profile values written through one CAppProfile are read back by a second one and
 * through the plain registry key, and that single entries and whole sections can be deleted. For
 * each test the fixture points QVX_REGISTRY_DIR at a fresh temporary folder, and afterwards it
 * restores the variable. The variable has to be set before the first profile call, so a test
 * touches the profile only in its body.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "platform/registry/RegKey.h"
#include "platform/ui/AppProfile.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The text is copied into a string before setenv runs, because the pointer from getenv may
        // not outlive that change.
        const char* old = std::getenv("QVX_REGISTRY_DIR");
        if (old)
            previous = old;
        // Kept apart from the text, so that a variable set to nothing is restored as such and not
        // removed.
        hadPrevious = old != nullptr;
        setenv("QVX_REGISTRY_DIR", folder.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        if (hadPrevious)
            setenv("QVX_REGISTRY_DIR", previous.c_str(), 1);
        else
            unsetenv("QVX_REGISTRY_DIR");
    }
    QTemporaryDir folder;
    std::string previous;
    bool hadPrevious = false;
};

}  // namespace

TEST_F(ProfileTest, ValuesRoundTripThroughTheCurrentUsersKey)
{
    CAppProfile profile("Quivex", "Kavelin");
    EXPECT_EQ(profile.GetKeyPath(), "Software\\Quivex\\Kavelin");
    // GetProfileInt returns an unsigned number; the cast brings a negative default or value back
    // for the comparison.
    EXPECT_EQ(static_cast<int>(profile.GetProfileInt("Connect To Drive", "Interface", -1)), -1);
    EXPECT_EQ(profile.GetProfileString("Connect To Drive", "USB Device", "none"), "none");

    ASSERT_TRUE(profile.WriteProfileInt("Connect To Drive", "Interface", 7));
    ASSERT_TRUE(profile.WriteProfileInt("Connect To Drive", "Drive Address", -3));
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece the C would become part of it.
    ASSERT_TRUE(profile.WriteProfileString("Connect To Drive", "USB Device",
                                           "Bridge \xB5"
                                           "C 1"));
    // The zero bytes inside show that the given size decides the length and not a terminator.
    const BYTE hotKey[] = {0x7B, 0x00, 0x06, 0x00, 0xFF};
    ASSERT_TRUE(profile.WriteProfileBinary("Settings", "DisableHotKey", hotKey, sizeof hotKey));

    // A second profile object (the next start of the program) reads what was stored.
    CAppProfile next("Quivex", "Kavelin");
    EXPECT_EQ(next.GetProfileInt("Connect To Drive", "Interface", -1), 7u);
    // Section and entry are spelled in another case than when written and must still find the
    // value.
    EXPECT_EQ(static_cast<int>(next.GetProfileInt("connect to drive", "drive address", 0)), -3);
    EXPECT_EQ(next.GetProfileString("Connect To Drive", "USB Device"), "Bridge \xB5"
                                                                       "C 1");
    std::vector<BYTE> data;
    ASSERT_TRUE(next.GetProfileBinary("Settings", "DisableHotKey", data));
    EXPECT_EQ(data, std::vector<BYTE>(std::begin(hotKey), std::end(hotKey)));

    // The values sit where the window system keeps an application's profile.
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Quivex\\Kavelin\\Connect To Drive", KEY_READ), ERROR_SUCCESS);
    DWORD raw = 0;
    ASSERT_EQ(key.QueryDWORDValue("Interface", raw), ERROR_SUCCESS);
    EXPECT_EQ(raw, 7u);

    // A value of another type reads as missing.
    EXPECT_EQ(static_cast<int>(next.GetProfileInt("Connect To Drive", "USB Device", -1)), -1);
    EXPECT_FALSE(next.GetProfileBinary("Connect To Drive", "Interface", data));
}

TEST_F(ProfileTest, EntriesAndSectionsCanBeDeleted)
{
    CAppProfile profile("Quivex", "Kavelin");
    ASSERT_TRUE(profile.WriteProfileString("MainFrame", "WP", "placement"));
    ASSERT_TRUE(profile.WriteProfileString("MainFrame", "Look", "dark"));
    // A null value deletes the one entry; its neighbour in the section must survive.
    ASSERT_TRUE(profile.WriteProfileString("MainFrame", "WP", nullptr));
    EXPECT_EQ(profile.GetProfileString("MainFrame", "WP", "gone"), "gone");
    EXPECT_EQ(profile.GetProfileString("MainFrame", "Look"), "dark");
    // A null entry name deletes the whole section. The key itself must go as well, which is why
    // opening it has to fail below.
    ASSERT_TRUE(profile.WriteProfileString("MainFrame", nullptr, nullptr));
    EXPECT_EQ(profile.GetProfileString("MainFrame", "Look", "gone"), "gone");
    CRegKey key;
    EXPECT_NE(key.Open(HKEY_CURRENT_USER, "Software\\Quivex\\Kavelin\\MainFrame", KEY_READ), ERROR_SUCCESS);
}
