#pragma once

#include <QString>

#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace qv {

// The one exception type of the platform layer. The message is what the user
// sees (server texts are passed on unchanged), so it is kept as UTF-8.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    explicit Error(const std::string &message)
        : std::runtime_error(message)
    {}
    explicit Error(const char *message)
        : std::runtime_error(message)
    {}

    QString message() const { return QString::fromUtf8(what()); }
};

// Text of any exception as the user should read it.
inline QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// A picture whose bytes do not decode as the format they should be.
class InvalidPicture : public Error
{
public:
    using Error::Error;
};

// The name of an exception's kind, without namespaces ("Error",
// "InvalidPicture", "bad_alloc"): what a message shows before the text.
inline QString errorKindName(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const int colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace qv
