// The machine facts of a Windows desktop: WMI for the disk, NetBIOS for the
// adapter address, the shell for the per-user folders.
#include "machinefacts.h"

#include <QDir>

#include <cstring>
#include <stdexcept>
#include <string>

#include <winsock2.h>

#include <windows.h>

#include <nb30.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wbemdisp.h>

namespace {

// A COM interface pointer released on scope exit.
template<class T>
class ComPtr
{
public:
    ComPtr() = default;
    // The destructor releases the single reference held. Copying is deleted, so no pointer is
    // released twice.
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    T *operator->() const { return m_p; }
    T *get() const { return m_p; }
    // These give COM calls the address of m_p so they can store a new reference. Here they are
    // used only on empty pointers.
    T **out() { return &m_p; }
    void **outVoid() { return reinterpret_cast<void **>(&m_p); }

private:
    T *m_p = nullptr;
};

// This owns a BSTR allocated from the QString's UTF-16 text and freed at scope exit. The implicit
// conversion lets it be passed wherever a call takes a BSTR.
class Bstr
{
public:
    explicit Bstr(const QString &text)
        : m_s(SysAllocString(reinterpret_cast<const OLECHAR *>(text.utf16())))
    {}
    ~Bstr() { SysFreeString(m_s); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    operator BSTR() const { return m_s; }

private:
    BSTR m_s;
};

// The VARIANT starts empty. VariantClear at scope exit frees whatever a call stored in it, such as
// a BSTR or an interface reference.
class Variant
{
public:
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;
    VARIANT v;
};

// A failing HRESULT becomes a std::runtime_error naming the step and the code in lowercase hex.
// Callers of diskSerialRaw receive it; MachineId catches every exception.
void check(HRESULT hr, const char *what)
{
    if (FAILED(hr))
        throw std::runtime_error(std::string(what) + " failed (HRESULT 0x"
                                 + QString::number(quint32(hr), 16).toStdString() + ")");
}

// COM for the calling thread, for as long as the query runs. A thread whose
// COM is already set up otherwise (Qt's GUI thread) keeps it as it is.
class ComScope
{
public:
    // S_OK and S_FALSE both count as success, and each must be matched by CoUninitialize. A thread
    // already initialized in another mode gets a failure code, so nothing is undone.
    ComScope()
        : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))
    {}
    ~ComScope()
    {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    HRESULT m_hr;
};

// VT_NULL and VT_EMPTY give an empty string. Anything else is converted to a BSTR, and
// SysStringLen supplies the length, so embedded zeros are kept.
QString variantText(VARIANT &value)
{
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return {};
    Variant text;
    check(VariantChangeType(&text.v, &value, 0, VT_BSTR), "VariantChangeType");
    return QString::fromWCharArray(text.v.bstrVal, int(SysStringLen(text.v.bstrVal)));
}

QString diskSerialByWmi()
{
    // com is declared first, so it is destroyed last, after every ComPtr and Variant below has
    // released its COM object.
    const ComScope com;
    ComPtr<ISWbemServices> services;
    check(CoGetObject(L"winmgmts:\\\\localhost\\root\\CIMV2",
                      nullptr,
                      IID_ISWbemServices,
                      services.outVoid()),
          "winmgmts");
    ComPtr<ISWbemObjectSet> objects;
    const Bstr query(DiskSerialQuery());
    const Bstr language(QStringLiteral("WQL"));
    check(services->ExecQuery(query, language, wbemFlagReturnImmediately, nullptr, objects.out()),
          "ExecQuery");
    ComPtr<IUnknown> enumUnknown;
    check(objects->get__NewEnum(enumUnknown.out()), "ISWbemObjectSet::_NewEnum");
    ComPtr<IEnumVARIANT> items;
    check(enumUnknown->QueryInterface(IID_IEnumVARIANT, items.outVoid()), "IEnumVARIANT");

    QString serial;
    for (;;) {
        Variant item;
        ULONG fetched = 0;
        // Next returns S_FALSE once the set is exhausted, and any result other than S_OK ends the
        // loop.
        if (items->Next(1, &item.v, &fetched) != S_OK || fetched == 0)
            break;
        // Items that are not objects are skipped rather than treated as errors.
        if (item.v.vt != VT_DISPATCH || !item.v.pdispVal)
            continue;
        ComPtr<ISWbemObject> object;
        check(item.v.pdispVal->QueryInterface(IID_ISWbemObject, object.outVoid()), "ISWbemObject");
        ComPtr<ISWbemPropertySet> properties;
        check(object->get_Properties_(properties.out()), "Properties_");
        ComPtr<ISWbemProperty> property;
        const Bstr name(QStringLiteral("SerialNumber"));
        check(properties->Item(name, 0, property.out()), "SerialNumber");
        Variant value;
        check(property->get_Value(&value.v), "SerialNumber value");
        // Several answers: the last one counts.
        serial = variantText(value.v);
    }
    return serial;
}

UCHAR netbios(NCB &ncb)
{
    return Netbios(&ncb);
}

// This lists the LANA numbers, then resets each one and asks for adapter status with a call name
// of '*' followed by spaces. Every adapter gets an entry even when it did not answer, so
// MacAddress sees the enumeration order unchanged.
QList<MachineFacts::AdapterStatus> netbiosAdapters()
{
    LANA_ENUM lanas{};
    NCB ncb{};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    // Room for the count and three adapter numbers: the buffer length the
    // identity has always been computed with.
    constexpr int kEnumLength = 4;
    ncb.ncb_length = kEnumLength;
    if (netbios(ncb) != NRC_GOODRET)
        return {};

    QList<MachineFacts::AdapterStatus> result;
    // Only 4 bytes were offered, so at most 3 adapter numbers are read; a reported length of 5
    // still yields 3 adapters.
    const int count = qMin<int>(lanas.length, kEnumLength - 1);
    for (int i = 0; i < count; ++i) {
        const UCHAR lana = lanas.lana[i];
        NCB reset{};
        reset.ncb_command = NCBRESET;
        reset.ncb_lana_num = lana;
        // The reset's result is ignored; only the status query decides whether the adapter
        // answered.
        netbios(reset);

        UCHAR status[60] = {};
        NCB ask{};
        ask.ncb_command = NCBASTAT;
        ask.ncb_lana_num = lana;
        std::memset(ask.ncb_callname, ' ', NCBNAMSZ);
        ask.ncb_callname[0] = '*';
        ask.ncb_buffer = status;
        ask.ncb_length = sizeof status;
        const UCHAR rc = netbios(ask);
        MachineFacts::AdapterStatus adapter;
        // Complete, or incomplete because the name table did not fit: the
        // address at the start of the buffer is there either way.
        if (rc == NRC_GOODRET || rc == NRC_INCOMP) {
            adapter.answered = true;
            adapter.address = QByteArray(reinterpret_cast<const char *>(status), 6);
        }
        result.append(adapter);
    }
    return result;
}

// Socket library 1.1 for one query, as the login has always asked.
class WinsockScope
{
public:
    // WSACleanup runs only when WSAStartup succeeded, so each scope balances its own start.
    WinsockScope()
    {
        WSADATA data;
        m_ok = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    ~WinsockScope()
    {
        if (m_ok)
            WSACleanup();
    }
    WinsockScope(const WinsockScope &) = delete;
    WinsockScope &operator=(const WinsockScope &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// This returns an empty string on failure, and a path with forward slashes on success.
QString shellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

class WindowsMachineFacts final : public MachineFacts
{
public:
    QString diskSerialRaw() const override { return diskSerialByWmi(); }

    QList<AdapterStatus> adapters() const override { return netbiosAdapters(); }

    QString computerNameRaw() const override
    {
        // On success, size becomes the count of characters written without the terminator, which
        // limits the QString to the name itself.
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        if (!GetComputerNameW(name, &size))
            return {};
        return QString::fromWCharArray(name, int(size));
    }

    QString userNameRaw() const override
    {
        wchar_t name[256] = {};
        DWORD size = 256;
        if (!GetUserNameW(name, &size))
            return {};
        return QString::fromWCharArray(name); // size counts the terminator
    }

    QString localHostName() const override
    {
        const WinsockScope winsock;
        char name[256] = {};
        if (!winsock.ok() || gethostname(name, sizeof name) != 0)
            return {};
        return QString::fromLocal8Bit(name);
    }

    QList<QHostAddress> resolve(const QString &hostName) const override
    {
        const WinsockScope winsock;
        if (!winsock.ok())
            return {};
        const hostent *host = gethostbyname(hostName.toLocal8Bit().constData());
        // Only IPv4 answers are used; an IPv6-only result yields an empty list.
        if (!host || host->h_addrtype != AF_INET)
            return {};
        QList<QHostAddress> result;
        for (char **entry = host->h_addr_list; *entry; ++entry) {
            in_addr address;
            std::memcpy(&address, *entry, sizeof address);
            // s_addr is in network byte order, while QHostAddress(quint32) expects host order,
            // hence ntohl.
            result.append(QHostAddress(quint32(ntohl(address.s_addr))));
        }
        return result;
    }

    QString roamingAppDataRoot() const override { return shellFolder(CSIDL_APPDATA); }

    QString documentsRoot() const override { return shellFolder(CSIDL_PERSONAL); }

    // CreateDirectoryW creates only the last level and returns zero when the parent is missing or
    // the folder already exists.
    bool makeFolder(const QString &path) const override
    {
        return CreateDirectoryW(
                   reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                   nullptr)
               != 0;
    }

    bool folderExists(const QString &path) const override { return QDir(path).exists(); }
};

} // namespace

// The static is constructed on the first call and returned by reference for the rest of the
// program.
const MachineFacts &systemMachineFacts()
{
    static const WindowsMachineFacts facts;
    return facts;
}

// Empty parameters are passed as null rather than as an empty string.
bool ShellOpen(const QString &file, const QString &parameters)
{
    const auto instance = ShellExecuteW(
        nullptr,
        L"open",
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file).utf16()),
        parameters.isEmpty() ? nullptr : reinterpret_cast<const wchar_t *>(parameters.utf16()),
        nullptr,
        SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(instance) > 32;
}
