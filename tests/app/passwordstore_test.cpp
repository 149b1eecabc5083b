// The remembered password through the system's credential store: Secret
// Service on Linux (ctest starts one of its own, tests/common/with-keyring.sh),
// Credential Manager on Windows.

#include "passwordstore.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The store holds the program's one entry: what a user of this computer has
// remembered is put back afterwards.
class PasswordStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv::PasswordStoreBuilt()) << "built without QtKeychain";
        earlier = qv::ReadRememberedPassword();
        ASSERT_TRUE(qv::ForgetRememberedPassword())
            << "the credential store cannot be reached; on Linux ctest runs this test through "
               "tests/common/with-keyring.sh, which starts a Secret Service";
    }
    void TearDown() override
    {
        if (earlier)
            qv::StoreRememberedPassword(*earlier);
        else
            qv::ForgetRememberedPassword();
    }

    std::optional<QString> earlier;
};

TEST_F(PasswordStore, KeepsTheLastStoredUntilForgotten)
{
    EXPECT_EQ(qv::ReadRememberedPassword(), std::nullopt);
    // Each over the one before: Turkish letters, quotes and blanks, and one
    // longer than any typed.
    for (const QString &password : {QStringLiteral("GİZLİ-şğüöçı"),
                                    QStringLiteral(" a b\t\"'%\\ "),
                                    QString(500, QLatin1Char('X'))}) {
        SCOPED_TRACE(password.toStdString());
        ASSERT_TRUE(qv::StoreRememberedPassword(password));
        EXPECT_EQ(qv::ReadRememberedPassword(), password);
    }
    EXPECT_TRUE(qv::ForgetRememberedPassword());
    EXPECT_EQ(qv::ReadRememberedPassword(), std::nullopt);
    // No entry is not a failure.
    EXPECT_TRUE(qv::ForgetRememberedPassword());
}

} // namespace
