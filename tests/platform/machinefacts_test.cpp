/*
 * Drives the machine-identity and per-user folder helpers through FedFacts, a MachineFacts
 * subclass whose queries answer from fields the test sets, so each rule can be checked without the
 * real system. MachineId, WindowsUserName, ComputerName, LocalIpAddress, AppDataFolder and
 * DocumentsFolder take the facts object as an argument. The test fills only the fields a case
 * needs and compares the returned text. Table-driven cases use SCOPED_TRACE so a failure names its
 * case. The last test calls the argument-less forms on the running machine and checks only the
 * shape of their answers, with the folder checks limited to Windows.
 */
#include "machinefacts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

class FedFacts : public MachineFacts
{
public:
    // An empty optional makes diskSerialRaw throw, which MachineId must survive by falling back to
    // the adapters. An engaged value, even a blank one, is returned as it is.
    std::optional<QString> serial; // nullopt: reading throws
    QList<AdapterStatus> nics;
    QString computer;
    QString user;
    // Defaults to a non-empty name so LocalIpAddress goes on to resolve; the no-host case clears
    // it.
    QString host = QStringLiteral("pc1");
    QList<QHostAddress> addresses;
    QString appDataRoot;
    QString documents;
    // Records each path passed to makeFolder, and is mutable because that override is const. Tests
    // read it to prove a folder is made only when it is missing.
    mutable QStringList made;

    QString diskSerialRaw() const override
    {
        if (!serial)
            throw std::runtime_error("access denied");
        return *serial;
    }
    QList<AdapterStatus> adapters() const override { return nics; }
    QString computerNameRaw() const override { return computer; }
    QString userNameRaw() const override { return user; }
    QString localHostName() const override { return host; }
    // Ignores the host name and answers with the fed list, so the order of the addresses is
    // exactly the order the case gives.
    QList<QHostAddress> resolve(const QString &) const override { return addresses; }
    QString roamingAppDataRoot() const override { return appDataRoot; }
    QString documentsRoot() const override { return documents; }
    bool makeFolder(const QString &path) const override
    {
        made.append(path);
        // QDir::mkdir creates one level only, so a missing parent makes it fail rather than build
        // the whole chain.
        return QDir().mkdir(path);
    }
    bool folderExists(const QString &path) const override { return QDir(path).exists(); }
};

// Builds an adapter whose first member is true, with the MAC bytes parsed from hex. For example,
// "0a1b2c3d4e5f" gives six bytes that MachineId shows as 0A-1B-2C-3D-4E-5F.
MachineFacts::AdapterStatus nic(const char *hex)
{
    return {true, QByteArray::fromHex(hex)};
}
// An adapter with its first member false and no bytes; the cases show that it ends the search for
// a MAC.
const MachineFacts::AdapterStatus kSilent{false, {}};

} // namespace

TEST(MachineId, RulesWithFedFacts)
{
    struct Case
    {
        const char *name;
        std::optional<QString> serial;
        QList<MachineFacts::AdapterStatus> nics;
        const char *expected;
    };
    // The alias table is read rather than copied, so the cases follow its contents; only its shape
    // is pinned, by AliasTableShape.
    const QString alias0 = QString::fromLatin1(MachineIdAliases.serials[0]);
    const QString alias1 = QString::fromLatin1(MachineIdAliases.serials[1]);
    // The rules shown run in this order. A readable serial, with all spaces removed and
    // upper-cased, wins. Otherwise the first adapter with a non-zero MAC is used, as upper-case
    // dash-separated pairs. All-zero MACs are skipped but kept when nothing better follows. A
    // silent adapter ends the search. A serial found in the alias table maps to the shared
    // identity, whatever its case or spacing.
    const Case cases[] = {
        {"serial upper-cased",
         QStringLiteral("wd-wcc4n1234567"),
         {nic("001122334455")},
         "WD-WCC4N1234567"},
        {"spaces inside and around", QStringLiteral("  S2 R6NX0 J 123  "), {}, "S2R6NX0J123"},
        {"empty serial falls back to the MAC",
         QStringLiteral("   "),
         {nic("0a1b2c3d4e5f")},
         "0A-1B-2C-3D-4E-5F"},
        {"unreadable serial falls back to the MAC",
         std::nullopt,
         {nic("a0b1c2d3e4f5")},
         "A0-B1-C2-D3-E4-F5"},
        {"only a zero adapter keeps the zero identity",
         std::nullopt,
         {nic("000000000000")},
         "00-00-00-00-00-00"},
        {"a zero adapter goes on to the next",
         std::nullopt,
         {nic("000000000000"), nic("112233445566"), nic("AABBCCDDEEFF")},
         "11-22-33-44-55-66"},
        {"a silent adapter after zeros keeps the zeros",
         std::nullopt,
         {nic("000000000000"), kSilent},
         "00-00-00-00-00-00"},
        {"a silent first adapter stops the search",
         std::nullopt,
         {kSilent, nic("112233445566")},
         ""},
        {"a real address stops the search",
         std::nullopt,
         {nic("112233445566"), nic("000000000000")},
         "11-22-33-44-55-66"},
        {"nothing at all", std::nullopt, {}, ""},
        {"first alias", alias0, {}, MachineIdAliases.identity},
        {"second alias, lower case and spaced",
         QStringLiteral(" ") + alias1.toLower() + " ",
         {},
         MachineIdAliases.identity},
        {"alias text with an inner space still matches",
         alias0.left(5) + " " + alias0.mid(5),
         {},
         MachineIdAliases.identity},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh FedFacts for each case, so no field carries over from one case to the next.
        FedFacts facts;
        facts.serial = c.serial;
        facts.nics = c.nics;
        EXPECT_EQ(MachineId(facts), QString::fromLatin1(c.expected));
    }
}

TEST(MachineId, AliasTableShape)
{
    // Each alias must be 15 upper-case letters or digits, the same form MachineId gives a serial
    // after removing spaces and upper-casing.
    for (const char *serial : MachineIdAliases.serials) {
        const QString s = QString::fromLatin1(serial);
        EXPECT_EQ(s.size(), 15);
        for (QChar ch : s)
            EXPECT_TRUE(ch.isDigit() || (ch >= u'A' && ch <= u'Z')) << serial;
    }
    const QString id = QString::fromLatin1(MachineIdAliases.identity);
    // The shared identity must be exactly 12 characters, all digits.
    EXPECT_EQ(id.size(), 12);
    for (QChar ch : id)
        EXPECT_TRUE(ch.isDigit());
}

TEST(MachineFacts, NamesAndAddress)
{
    FedFacts facts;
    facts.user = QStringLiteral("abcdefghijklmnopqrst");
    EXPECT_EQ(WindowsUserName(facts), QStringLiteral("abcdefghijklmnopqrst"));
    // At 256 characters the user name is refused outright, giving empty text rather than a
    // cut-down name, unlike ComputerName.
    facts.user = QString(256, u'u');
    EXPECT_EQ(WindowsUserName(facts), QString());

    facts.computer = QStringLiteral("MUHASEBE-BILGISAYARI");
    // Computer names are cut to their first 15 characters: the 20-character "MUHASEBE-BILGISAYARI"
    // keeps "MUHASEBE-BILGIS".
    EXPECT_EQ(ComputerName(facts), QStringLiteral("MUHASEBE-BILGIS"));

    struct Case
    {
        const char *name;
        QString host;
        QList<QHostAddress> addresses;
        const char *expected;
    };
    // The first IPv4 address in resolve's answer wins and IPv6 entries are skipped. With no IPv4
    // address, or no host name to resolve, the loopback address comes back.
    const Case cases[] = {
        {"first IPv4 of the answer",
         QStringLiteral("pc1"),
         {QHostAddress(QStringLiteral("fe80::1")),
          QHostAddress(QStringLiteral("192.168.1.20")),
          QHostAddress(QStringLiteral("10.0.0.5"))},
         "192.168.1.20"},
        {"unresolvable host", QStringLiteral("pc1"), {}, "127.0.0.1"},
        {"only IPv6", QStringLiteral("pc1"), {QHostAddress(QStringLiteral("::1"))}, "127.0.0.1"},
        {"no host name", QString(), {QHostAddress(QStringLiteral("10.0.0.5"))}, "127.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // facts is reused across cases, but each case sets both fields that LocalIpAddress reads.
        facts.host = c.host;
        facts.addresses = c.addresses;
        EXPECT_EQ(LocalIpAddress(facts), QString::fromLatin1(c.expected));
    }
}

TEST(MachineFacts, AppDataFolderIsCreatedOneLevelDeep)
{
    QTemporaryDir root;
    FedFacts facts;
    // The root exists, so only the one-level subfolder has to be made.
    facts.appDataRoot = root.path();
    const QString expected = root.path() + QStringLiteral("/quorvelb2b");
    EXPECT_EQ(AppDataFolder(facts), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(facts.made, QStringList{expected});

    // Existing: nothing made again.
    facts.made.clear();
    EXPECT_EQ(AppDataFolder(facts), expected);
    EXPECT_TRUE(facts.made.isEmpty());

    // One level only: a missing parent is not created.
    facts.appDataRoot = root.path() + QStringLiteral("/missing");
    // The path is returned even though the folder could not be made, so the return value does not
    // show whether the folder exists.
    EXPECT_EQ(AppDataFolder(facts), root.path() + QStringLiteral("/missing/quorvelb2b"));
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/missing")).exists());
}

TEST(MachineFacts, UnknownFoldersFallBackToTheRoot)
{
    // makeFolder always fails here, and the roots are left empty, so the helpers fall back to what
    // they can build from nothing.
    struct NoFolders : FedFacts
    {
        bool makeFolder(const QString &path) const override
        {
            made.append(path);
            return false;
        }
    } facts;
    // An empty roaming root still gets the subfolder appended, which gives a root-level path.
    EXPECT_EQ(AppDataFolder(facts), QStringLiteral("/quorvelb2b"));
    EXPECT_EQ(DocumentsFolder(facts), QString());
    facts.documents = QStringLiteral("/home/u/Documents");
    EXPECT_EQ(DocumentsFolder(facts), QStringLiteral("/home/u/Documents"));
}

TEST(MachineFacts, DiskQueryQuotesTheDeviceName)
{
    // Inside the quoted WQL literal each backslash of the device name is doubled; the raw string
    // keeps C++ escaping out of the way.
    EXPECT_EQ(
        DiskSerialQuery(),
        QStringLiteral(
            R"(SELECT SerialNumber FROM Win32_DiskDrive WHERE DeviceID="\\\\.\\PHYSICALDRIVE0")"));
}

TEST(MachineFacts, ThisComputer)
{
    // The real queries answer without throwing and in the promised shapes.
    const QString mac = MacAddress();
    // A machine without a usable adapter yields an empty MAC, so the shape is checked only when
    // one is found.
    if (!mac.isEmpty()) {
        const QRegularExpression shape(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));
        EXPECT_TRUE(shape.match(mac).hasMatch()) << mac.toStdString();
    }
    EXPECT_FALSE(MachineId().contains(u' '));
    EXPECT_LE(ComputerName().size(), 15);
    // Whatever the machine, LocalIpAddress returns text that parses as an address.
    EXPECT_FALSE(QHostAddress(LocalIpAddress()).isNull());
#ifdef Q_OS_WIN
    // The shell knows both per-user folders of a real account.
    const MachineFacts &facts = systemMachineFacts();
    EXPECT_TRUE(QDir(facts.roamingAppDataRoot()).exists())
        << facts.roamingAppDataRoot().toStdString();
    EXPECT_TRUE(QDir(facts.documentsRoot()).exists()) << facts.documentsRoot().toStdString();
    EXPECT_TRUE(QDir(AppDataFolder()).exists());
    EXPECT_FALSE(WindowsUserName().isEmpty());
    EXPECT_FALSE(ComputerName().isEmpty());
#endif
}
