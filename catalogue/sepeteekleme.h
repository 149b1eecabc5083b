#pragma once

// The add-to-basket dialog of the catalogue's lists: opened on a list row
// for a new basket line, or on the basket line of an item already in the
// basket, and what it sends to the server. The basket itself is a page above
// the catalogue; the main window lends it through the hooks.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IPageHost;
class QWidget;
class TServerMethods1Client;
class TSonucBilgisi;
class Tstokayarinti;

namespace qv {
class AnimatedPicture;
class Dataset;
} // namespace qv

class TSepeteEkleme
{
public:
    // The dialogs belong to the window that holds page.
    TSepeteEkleme(IPageHost &host, QWidget *page);

    // The basket's line for a stock number, loading the basket first when it
    // was never loaded (0: the item is not in it); the basket's dataset; and
    // its reloading after a change.
    std::function<std::int32_t(std::int32_t stokno)> basketLineOf;
    std::function<qv::Dataset &()> basketLines;
    std::function<void()> reloadBasket;

    // Each on the current row of its list's dataset.
    void OpenStockListDialog(std::int32_t stokno, qv::Dataset &stok);
    void OpenNewItemDialog(std::int32_t stokno, qv::Dataset &YENILER);
    void OpenCampaignItemDialog(std::int32_t stokno, qv::Dataset &kampstok);
    void OpenBasketLineDialog(std::int32_t sirano);
    void AddToBasket(qv::Dataset &source,
                     double quantity,
                     double price,
                     double d1,
                     double d2,
                     double d3,
                     double d4);
    // On the basket's current row, which is the line.
    void UpdateBasketLine(std::int32_t lineNo, double quantity, double price);
    // The server picture of a stock item into a picture control.
    void LoadStockPicture(std::int32_t stokno, qv::AnimatedPicture &control);
    void FillDialogFromList(Tstokayarinti &dialog, qv::Dataset &source);

private:
    QWidget *owner() const;
    // The dialog on a list's row, adding what it accepts to the basket. The
    // rate panel is for salespeople; showPrice sets the list's price, rates
    // and texts.
    void OpenListDialog(std::int32_t stokno,
                        qv::Dataset &source,
                        bool ratePanel,
                        const std::function<void(Tstokayarinti &)> &showPrice);
    // A change of the basket on the main connection, with a copy of the login
    // record to send; the basket is loaded again when the server took it.
    using BasketCall = std::function<std::int32_t(TServerMethods1Client &proxy,
                                                  std::unique_ptr<TSonucBilgisi> copy,
                                                  const TSonucBilgisi &sbilgi)>;
    void SendBasketChange(const BasketCall &call);

    IPageHost &m_host;
    QWidget *m_page;
};
