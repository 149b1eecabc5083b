#pragma once

// Suite fixtures over one development server per suite: the server seeded
// with SeedStock stock items, and, for the page tests, the main window
// signed in on it afresh for each test. Header only, as mainwindowfixture.h.

#include "mainwindowfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

template<int SeedStock, typename Base = ::testing::Test>
class ServerPerSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        server = new DevServer({QStringLiteral("--seed-stock"), QString::number(SeedStock)});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    inline static DevServer *server = nullptr;
};

template<int SeedStock, typename Base = ::testing::Test>
class SignedInOnServer : public ServerPerSuite<SeedStock, Base>
{
protected:
    void SetUp() override { signIn(QStringLiteral("DEMO-BAYI-0001")); }
    void TearDown() override { w.reset(); }

    void signIn(const QString &machineId)
    {
        w = std::make_unique<MainWindowOnServer>(*this->server, machineId);
    }
    TForm1 &form() { return *w->form; }

    std::unique_ptr<MainWindowOnServer> w;
};

} // namespace qvtest
