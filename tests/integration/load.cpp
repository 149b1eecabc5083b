// The load run: simulated clients against the real development server for a
// bounded time. Each signs in on its own dealer account and repeats the
// basket cycle of the client (add, mark, change, delete, send), one
// connection per action as the client does. Afterwards every basket line and
// order must be on the server exactly as the clients expect: none lost, none
// duplicated. Calls per second, call latency and the server's memory are
// printed, never asserted.
//
//   integration_load [--seconds 20] [--clients 32]

#include "baglantiu.h"
#include "connection.h"
#include "dataset.h"
#include "devserverfixture.h"
#include "proxim.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One dealer account as main reads it from KULLANICI: the computer id to sign in with, the
// password the sign-in must return, and the account number every basket call and the final
// accounting use.
struct Account
{
    QString machineId;
    QString password;
    int carino = 0;
};

// A basket line as a client expects it: MIKTAR and SEC (0 or 1). Both reloadAndCompare and main
// compare it field by field with the server's rows.
struct Line
{
    double miktar = 0;
    int sec = 0;
};

// What one client believes is on the server for its account.
struct Client
{
    Account account;
    // Zero until main fills it in, which happens before any thread starts.
    std::uint16_t port = 0;
    // Set once by signIn. copy() clones it for every call that takes a record by unique_ptr, so
    // this one stays valid for the whole run.
    std::unique_ptr<TSonucBilgisi> login;
    // The first entries of the delivery, cargo and carrier lists that signIn reads. A zero means
    // the list was empty, and signIn refuses that.
    int teslim = 0, kargo = 0, kargoFirma = 0;

    std::map<int, Line> open;                 // basket lines by SIRANO
    std::vector<std::vector<int>> sentOrders; // each order's basket lines, in sending order
    // Each client runs on its own thread and owns these counters, so they need no lock; main
    // merges them only after every thread is joined.
    std::map<std::string, int> calls;         // per method
    std::vector<double> latencyMs;
    int added = 0, changed = 0, deleted = 0, marks = 0;
    std::string error; // the first thing that went wrong; the client stops there

    // Seeded in main with 1000 plus the client's index, so each client draws the same sequence of
    // choices on every run.
    std::mt19937 rng;

    // Opens a fresh connection for every call, as the client does. The latency is measured from
    // before open until f returns, so connect time is in every figure. f must copy what it needs
    // out of the proxy, because the proxy and the connection end with this scope. If f throws, the
    // call is neither timed nor counted.
    template<typename F>
    auto call(const char *method, F f)
    {
        qv::SQLConnection c;
        c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
        c.params()[QStringLiteral("Port")] = QString::number(port);
        const auto t0 = Clock::now();
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        auto result = f(proxy);
        latencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++calls[method];
        return result;
    }

    // Each call that takes a record gets its own copy. This is only valid after signIn has set
    // login.
    std::unique_ptr<TSonucBilgisi> copy() const
    {
        auto r = std::make_unique<TSonucBilgisi>();
        r->Kopyala(*login);
        return r;
    }

    // Throws instead of asserting. run catches the exception, keeps its message in error and stops
    // this client while the others go on.
    void check(bool ok, const std::string &what)
    {
        if (!ok)
            throw std::runtime_error(what);
    }

    void signIn()
    {
        // A null answer from BuyukGetir leaves an empty record. That record then fails the Varmi
        // check below rather than being dereferenced.
        login = call("BuyukGetir", [&](TServerMethods1Client &p) {
            auto r = std::make_unique<TSonucBilgisi>();
            if (TSonucBilgisi *got = p.BuyukGetir(account.machineId))
                r->Kopyala(*got);
            return r;
        });
        // The record must carry the password and the account that main read from KULLANICI for
        // this computer.
        check(login->Varmi() && login->SIFRE() == account.password
                  && login->CARINO() == account.carino,
              "sign-in of " + account.machineId.toStdString() + " refused");
        // The order confirmation's lists, as the dialog loads them.
        const auto firstInt = [](qv::TableReader *r, const QString &column) {
            // Column 0 is used unless a column carries the given name; if several do, the last one
            // wins. TeslimVer and KargoVer are read with an empty name.
            int col = 0;
            for (int i = 0; r && i < r->columnCount(); ++i)
                if (r->columnName(i) == column)
                    col = i;
            // A null reader, or one with no rows, yields 0, and the check at the end of signIn
            // refuses a 0.
            return r && r->next() ? r->intValue(col) : 0;
        };
        teslim = call("TeslimVer",
                      [&](TServerMethods1Client &p) { return firstInt(p.TeslimVer(), {}); });
        kargo = call("KargoVer",
                     [&](TServerMethods1Client &p) { return firstInt(p.KargoVer(), {}); });
        // The carriers are listed for a cargo type, so this call needs kargo and must come after
        // KargoVer.
        kargoFirma = call("KargolarVer", [&](TServerMethods1Client &p) {
            return firstInt(p.KargolarVer(kargo), QStringLiteral("SIRANO"));
        });
        check(teslim && kargo && kargoFirma, "no delivery kind, cargo type or carrier");
    }

    // The server's basket, compared with what this client expects; returns
    // the SIRANOs the server has that the client did not know yet.
    std::vector<int> reloadAndCompare()
    {
        // One call returns the account's whole basket. A null table leaves the dataset empty, so
        // every line the client expects is then reported as lost.
        auto table = call("SepetVer2",
                          [&](TServerMethods1Client &p) { return p.SepetVer2(account.carino); });
        qv::Dataset d;
        if (table)
            d.setData(std::move(*table));
        std::vector<int> unknown;
        std::set<int> seen;
        // The columns are found by name, once per reload, so the server's column order does not
        // matter.
        const int sirano = d.fieldIndex(u"SIRANO");
        const int miktar = d.fieldIndex(u"MIKTAR");
        const int sec = d.fieldIndex(u"SEC");
        for (std::size_t r = 0; r < d.recordCount(); ++r) {
            const int s = d.value(r, sirano).toInt();
            seen.insert(s);
            auto it = open.find(s);
            // A line the client did not know yet is adopted with the server's values, so later
            // reloads and the final accounting expect it too.
            if (it == open.end()) {
                unknown.push_back(s);
                open[s] = {d.value(r, miktar).toDouble(), d.value(r, sec).toInt()};
                continue;
            }
            // Quantities are whole numbers from 1 up, so exact equality is what this check asks
            // for.
            check(it->second.miktar == d.value(r, miktar).toDouble()
                      && it->second.sec == d.value(r, sec).toInt(),
                  "basket line " + std::to_string(s) + " differs from what was written");
        }
        // A second pass over the expectation catches lines the server no longer returns. The loop
        // above only sees lines the server still has.
        for (const auto &[s, l] : open)
            check(seen.count(s), "basket line " + std::to_string(s) + " is lost");
        return unknown;
    }

    void cycle()
    {
        // stock lies in 1..100, and each addition i moves 7 items on. For example, stock 98 with i
        // = 1 gives (98 + 7) % 100 + 1 = 6, so item numbers stay in 1..100.
        const int stock = int(rng() % 100) + 1;
        // Each cycle makes 1 to 3 additions, each with a quantity from 1 to 9.
        const int adds = int(rng() % 3) + 1;
        for (int i = 0; i < adds; ++i) {
            const double qty = double(rng() % 9 + 1);
            const int r = call("SepetEkle2", [&](TServerMethods1Client &p) {
                return p.SepetEkle2(copy(),
                                    account.carino,
                                    (stock + i * 7) % 100 + 1,
                                    {},
                                    {},
                                    qty,
                                    20,
                                    0,
                                    0,
                                    login->Sirano(),
                                    0,
                                    0,
                                    0,
                                    0);
            });
            // Any answer other than 1 stops this client.
            check(r == 1, "SepetEkle2 answered " + std::to_string(r));
            ++added;
        }
        const std::vector<int> fresh = reloadAndCompare();
        // The count of new lines must equal the number of additions: fewer means an addition was
        // lost, more means a line was duplicated.
        check(int(fresh.size()) == adds,
              std::to_string(fresh.size()) + " new basket lines after " + std::to_string(adds)
                  + " additions");

        // Marks: about half the lines, at least one.
        std::vector<std::pair<int, int>> wanted;
        // Every open line draws a mark of 0 or 1. open is never empty here, because this cycle has
        // just added at least one line, so wanted.back() exists.
        for (const auto &e : open)
            wanted.emplace_back(e.first, int(rng() % 2));
        // If every line drew 0, the last line is forced to 1, so each cycle's order has at least
        // one line to send.
        if (std::none_of(wanted.begin(), wanted.end(), [](const auto &w) { return w.second; }))
            wanted.back().second = 1;
        for (const auto &w : wanted) {
            const int sirano = w.first;
            const int mark = w.second;
            Line &l = open[sirano];
            // Only marks that differ from the expectation are written, so marks counts writes, not
            // lines.
            if (l.sec == mark)
                continue;
            call("SepetSecimGuncelle", [&](TServerMethods1Client &p) {
                p.SepetSecimGuncelle(sirano, mark);
                return 0;
            });
            l.sec = mark;
            ++marks;
        }

        // Change the quantity of one line.
        {
            // open holds at least the lines added in this cycle, so the modulo never divides by
            // zero.
            auto it = std::next(open.begin(), long(rng() % open.size()));
            const double qty = it->second.miktar + 1;
            // The quantity goes up by one. The line is named by its SIRANO in the place where
            // SepetEkle2 passes 0, and the item number is 0 here.
            const int r = call("SepetGuncelle2", [&](TServerMethods1Client &p) {
                return p.SepetGuncelle2(copy(),
                                        account.carino,
                                        0,
                                        {},
                                        {},
                                        qty,
                                        20,
                                        0,
                                        0,
                                        login->Sirano(),
                                        it->first,
                                        0,
                                        0,
                                        0);
            });
            check(r == 1, "SepetGuncelle2 answered " + std::to_string(r));
            // The expectation changes only after the server has answered 1; the next reload checks
            // the new quantity.
            it->second.miktar = qty;
            ++changed;
        }

        // Delete one unmarked line now and then.
        for (auto it = open.begin(); it != open.end(); ++it) {
            // Marked lines are skipped, so the order below keeps at least one line. Each unmarked
            // line has an even chance, and at most one line is deleted per cycle.
            if (it->second.sec || rng() % 2)
                continue;
            const int sirano = it->first;
            const int r = call("SepetSatirSil", [&](TServerMethods1Client &p) {
                return p.SepetSatirSil(copy(), sirano, QStringLiteral("yük testi"));
            });
            check(r == 1, "SepetSatirSil answered " + std::to_string(r));
            // The erase invalidates it, which is why the loop breaks right away.
            open.erase(it);
            ++deleted;
            break;
        }

        // Confirms the marks, the change and the delete before sending. Its list of unknown lines
        // is ignored here, but any such line is still adopted into open.
        reloadAndCompare();

        // Send the marked lines.
        const bool sent = call("SiparisKaydet", [&](TServerMethods1Client &p) {
            // Sends the marked lines with the delivery kind, cargo type and carrier read in
            // signIn.
            return p.SiparisKaydet(copy(),
                                   account.carino,
                                   teslim,
                                   kargo,
                                   QStringLiteral("yük testi"),
                                   login->Sirano(),
                                   kargoFirma);
        });
        // A refusal stops the client before open is touched, so the expectation still holds every
        // line as open.
        check(sent, "SiparisKaydet refused the marked lines");
        {
            std::vector<int> taken;
            // Marked lines leave the basket with the order. taken keeps them in ascending SIRANO,
            // the same order in which main reads SIPARIS_SATIR.
            for (auto it = open.begin(); it != open.end();) {
                if (it->second.sec) {
                    taken.push_back(it->first);
                    it = open.erase(it);
                } else {
                    ++it;
                }
            }
            sentOrders.push_back(taken);
        }
    }

    // A cycle that starts before the deadline runs to its end, so the run can go past the deadline
    // by up to one cycle. Any exception, including one from signIn, ends this client with error
    // set, and main still runs the accounting for it.
    void run(Clock::time_point deadline)
    {
        try {
            signIn();
            while (Clock::now() < deadline)
                cycle();
            reloadAndCompare();
        } catch (const std::exception &e) {
            error = e.what();
        }
    }
};

// The kernel gives VmRSS in kB, so dividing by 1024 gives MiB; for example "VmRSS:   51200 kB"
// gives 50.0. An unreadable file, or one without that line, gives 0.
double rssMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs fn on a connection to the server's database file.
template<typename F>
void withDatabase(const qvtest::DevServer &server, F fn)
{
    // The connection name is fixed, so calls to withDatabase must not nest.
    const QString name = QStringLiteral("load-check");
    {
        // The inner scope ends db before removeDatabase, so the named connection is no longer in
        // use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.databasePath());
        if (!db.open())
            throw std::runtime_error("cannot open the server's database");
        fn(db);
    }
    QSqlDatabase::removeDatabase(name);
}

// Returns the argument after the flag; for example "--clients 8" gives 8. A missing flag, or a
// flag given last, gives fallback, and a value that is not a number gives 0.
int argValue(const QStringList &args, const QString &name, int fallback)
{
    const auto i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = argValue(args, QStringLiteral("--seconds"), 20);
    const int clientCount = argValue(args, QStringLiteral("--clients"), 32);

    try {
        // The server is seeded with 100 items; cycle only asks for item numbers 1 to 100.
        qvtest::DevServer server(
            {QStringLiteral("--seed-stock"), QStringLiteral("100"), QStringLiteral("--quiet")});

        // One dealer account per client, each with its own computer.
        std::vector<Account> accounts;
        int maxIdnoBefore = 0;
        withDatabase(server, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            // One row per active dealer account that has a CARINO: only the user with the lowest
            // SIRANO of each account. This way no two clients share a basket, and ordering by
            // CARINO gives client i the same account on every run.
            q.exec(QStringLiteral("SELECT k.BILGISAYARID, k.SIFRE, k.CARINO FROM KULLANICI k "
                                  "WHERE k.AKTIF = 1 AND k.MUSTERITIPI = 0 AND k.CARINO IS NOT "
                                  "NULL AND k.SIRANO = (SELECT MIN(SIRANO) FROM KULLANICI "
                                  "WHERE CARINO = k.CARINO) ORDER BY k.CARINO"));
            while (q.next())
                accounts.push_back(
                    {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
            // Orders that existed before the run have an IDNO no higher than this; the accounting
            // only looks above it.
            q.exec(QStringLiteral("SELECT IFNULL(MAX(IDNO), 0) FROM SIPARIS"));
            if (q.next())
                maxIdnoBefore = q.value(0).toInt();
            // The run starts from empty baskets.
            q.exec(QStringLiteral("DELETE FROM SEPET WHERE SIPARISNO IS NULL"));
        });
        // Each client needs an account of its own, so too few accounts stop the run before any
        // client starts.
        if (int(accounts.size()) < clientCount)
            throw std::runtime_error("only " + std::to_string(accounts.size())
                                     + " dealer accounts with a computer");

        // The vector is sized once and never resized, so the references the threads hold stay
        // valid.
        std::vector<Client> clients(static_cast<std::size_t>(clientCount));
        for (int i = 0; i < clientCount; ++i) {
            clients[std::size_t(i)].account = accounts[std::size_t(i)];
            clients[std::size_t(i)].port = server.port();
            clients[std::size_t(i)].rng.seed(std::uint32_t(1000 + i));
        }

        // The server's memory, sampled while the clients run.
        const qint64 pid = server.pid();
        const double rssStart = rssMiB(pid);
        std::atomic<bool> sampling{true};
        double rssPeak = rssStart;
        // The server is polled every 100 ms, so a peak shorter than that can be missed.
        std::thread sampler([&] {
            while (sampling) {
                rssPeak = std::max(rssPeak, rssMiB(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

        const auto t0 = Clock::now();
        const auto deadline = t0 + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (Client &c : clients)
            threads.emplace_back([&c, deadline] { c.run(deadline); });
        for (std::thread &t : threads)
            t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        // Sampling stops only after every client has been joined, so the peak covers the whole
        // run.
        sampling = false;
        sampler.join();
        const double rssEnd = rssMiB(pid);

        // Accounting, straight from the database.
        QStringList failures;
        // Clients that stopped early are reported, but their accounting below still runs against
        // what they expected when they stopped.
        for (const Client &c : clients)
            if (!c.error.empty())
                failures << QStringLiteral("%1: %2").arg(c.account.machineId,
                                                         QString::fromStdString(c.error));
        int orderCount = 0;
        int orderLines = 0;
        withDatabase(server, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            for (const Client &c : clients) {
                // Keyed by SIRANO like Client::open, so both maps iterate in the same order and
                // std::equal can pair them line by line.
                std::map<int, Line> open;
                q.prepare(QStringLiteral("SELECT SIRANO, MIKTAR, SEC FROM SEPET WHERE CARINO = ? "
                                         "AND SIPARISNO IS NULL"));
                q.addBindValue(c.account.carino);
                q.exec();
                while (q.next())
                    open[q.value(0).toInt()] = {q.value(1).toDouble(), q.value(2).toInt()};
                // The sizes are compared first because this three-iterator std::equal assumes the
                // second range is at least as long as the first.
                const bool same = open.size() == c.open.size()
                                  && std::equal(open.begin(),
                                                open.end(),
                                                c.open.begin(),
                                                [](const auto &a, const auto &b) {
                                                    return a.first == b.first
                                                           && a.second.miktar == b.second.miktar
                                                           && a.second.sec == b.second.sec;
                                                });
                if (!same)
                    failures << QStringLiteral(
                                    "%1: %2 open basket lines on the server, %3 expected")
                                    .arg(c.account.carino)
                                    .arg(open.size())
                                    .arg(c.open.size());

                // The LEFT JOIN keeps an order that has no lines; it appears as an empty vector
                // and is compared like any other.
                std::vector<std::vector<int>> orders;
                q.prepare(QStringLiteral("SELECT o.IDNO, l.SEPETSIRANO FROM SIPARIS o LEFT JOIN "
                                         "SIPARIS_SATIR l ON l.IDNO = o.IDNO WHERE o.CARINO = ? "
                                         "AND o.IDNO > ? ORDER BY o.IDNO, l.SEPETSIRANO"));
                q.addBindValue(c.account.carino);
                q.addBindValue(maxIdnoBefore);
                q.exec();
                // IDNOs above maxIdnoBefore are never -1, so the first row always opens an order.
                // After that, a new order starts whenever IDNO changes.
                int last = -1;
                while (q.next()) {
                    if (q.value(0).toInt() != last) {
                        orders.emplace_back();
                        last = q.value(0).toInt();
                    }
                    if (!q.value(1).isNull())
                        orders.back().push_back(q.value(1).toInt());
                }
                // Vector equality checks at once the number of orders, their order by IDNO, and
                // each order's lines.
                if (orders != c.sentOrders)
                    failures << QStringLiteral("%1: %2 orders on the server, %3 sent")
                                    .arg(c.account.carino)
                                    .arg(orders.size())
                                    .arg(c.sentOrders.size());
                orderCount += int(orders.size());
                for (const auto &o : orders)
                    orderLines += int(o.size());
            }
            // No basket line in two orders, and each taken line in its order.
            q.exec(QStringLiteral("SELECT COUNT(*) FROM (SELECT SEPETSIRANO FROM SIPARIS_SATIR "
                                  "WHERE IDNO > %1 GROUP BY SEPETSIRANO HAVING COUNT(*) > 1)")
                       .arg(maxIdnoBefore));
            // Counts basket lines that appear in more than one order line of this run.
            if (q.next() && q.value(0).toInt() != 0)
                failures << QStringLiteral("%1 basket lines are in more than one order")
                                .arg(q.value(0).toInt());
            // The other direction of the check: each basket line that carries an order number from
            // this run must be among that order's lines.
            q.exec(QStringLiteral("SELECT COUNT(*) FROM SEPET b WHERE b.SIPARISNO > %1 AND NOT "
                                  "EXISTS (SELECT 1 FROM SIPARIS_SATIR l WHERE l.IDNO = "
                                  "b.SIPARISNO AND l.SEPETSIRANO = b.SIRANO)")
                       .arg(maxIdnoBefore));
            if (q.next() && q.value(0).toInt() != 0)
                failures << QStringLiteral("%1 taken basket lines are missing from their order")
                                .arg(q.value(0).toInt());
        });

        // Figures.
        std::map<std::string, int> perMethod;
        std::vector<double> latency;
        int added = 0, changed = 0, deleted = 0, marks = 0, sent = 0;
        for (const Client &c : clients) {
            for (const auto &[m, n] : c.calls)
                perMethod[m] += n;
            latency.insert(latency.end(), c.latencyMs.begin(), c.latencyMs.end());
            added += c.added;
            changed += c.changed;
            deleted += c.deleted;
            marks += c.marks;
            sent += int(c.sentOrders.size());
        }
        // The latencies are sorted so that a percentile is simply a position in the list.
        std::sort(latency.begin(), latency.end());
        // Nearest rank without interpolation: p × (n − 1), truncated. For example, 1000 calls at p
        // 0.9 give index 899. An empty list gives 0.
        const auto pct = [&](double p) {
            return latency.empty() ? 0.0 : latency[std::size_t(p * double(latency.size() - 1))];
        };
        std::printf("load: %d clients for %.1f s against the development server (pid %lld)\n",
                    clientCount,
                    elapsed,
                    static_cast<long long>(pid));
        // The call rate divides every call, connects included, by the wall time from the first
        // thread's start to the last join.
        std::printf("calls: %zu, %.0f calls/s; latency per call (connect included) p50 %.2f ms, "
                    "p90 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    latency.size(),
                    double(latency.size()) / elapsed,
                    pct(0.5),
                    pct(0.9),
                    pct(0.99),
                    latency.empty() ? 0.0 : latency.back());
        for (const auto &[m, n] : perMethod)
            std::printf("  %-20s %7d\n", m.c_str(), n);
        std::printf("basket: %d lines added, %d marks written, %d changed, %d deleted; "
                    "%d orders sent with %d lines (server: %d orders)\n",
                    added,
                    marks,
                    changed,
                    deleted,
                    sent,
                    orderLines,
                    orderCount);
        std::printf("server RSS: %.1f MiB before, %.1f MiB peak, %.1f MiB after\n",
                    rssStart,
                    rssPeak,
                    rssEnd);
        // The figures are printed either way; a clientt that stopped or any account that disagrees
        // makes the exit code 1.
        if (!failures.isEmpty()) {
            for (const QString &f : failures)
                std::printf("FAILED %s\n", qPrintable(f));
            return 1;
        }
        std::printf("accounting: every basket line and order accounted for\n");
        return 0;
    } catch (const std::exception &e) {
        std::printf("FAILED %s\n", e.what());
        return 1;
    }
}
