/*
 * Runs the add-to-basket dialog for a catalogue list row or for a line already in the basket, and
 * sends what it confirms to the server. The three list entry points differ only in whether
 * salespeople get the rate panel and in a callback that fills price, rates and texts; all of them
 * go through OpenListDialog and end in AddToBasket. The basket line path reads the basket's
 * dataset and ends in UpdateBasketLine. Each server call uses the host's main connection, checked
 * first and closed afterwards. The basketLineOf, basketLines and reloadBasket hooks must be set
 * before a dialog opens.
 */
#include "sepeteekleme.h"

#include "animatedpicture.h"
#include "baglantiu.h"
#include "checkconnection.h"
#include "connection.h"
#include "currencyedit.h"
#include "dataset.h"
#include "errors.h"
#include "katalogizgara.h"
#include "messageseam.h"
#include "pagehost.h"
#include "proxim.h"
#include "quantitybox.h"
#include "stokayarintiU.h"

#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

#include <memory>

namespace {

// Closes the main connection when a call on it ends, also by an exception.
struct CloseWhenDone
{
    qv::SQLConnection &connection;
    ~CloseWhenDone() { connection.close(); }
};

void setPriceAndRates(Tstokayarinti &d, qv::Dataset &source)
{
    // All five values come from source's current row, so the caller must already have moved to the
    // list's row.
    d.birimfiyat->setValue(source.asFloat(u"FIYAT"));
    d.edindirim1->setValue(source.asFloat(u"IND1"));
    d.edindirim2->setValue(source.asFloat(u"IND2"));
    d.edindirim3->setValue(source.asFloat(u"IND3"));
    d.edindirim4->setValue(source.asFloat(u"IND4"));
}

// The list's price and rates with its discount text behind label.
void showDiscountPrice(Tstokayarinti &d, qv::Dataset &source, const QString &label)
{
    setPriceAndRates(d, source);
    d.indirimoran->setText(label + source.asString(u"INDIRIMYAZI"));
}

void showCampaignPrice(Tstokayarinti &d, qv::Dataset &source)
{
    setPriceAndRates(d, source);
    // Only the campaign path renames the price caption; the discount path leaves the dialog's own
    // caption.
    d.Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
    d.indirimoran->setText(QStringLiteral("Kampanyalı ") + source.asString(u"INDIRIMYAZI"));
}

bool isSalesperson(const TSonucBilgisi &b)
{
    // Customer types 1 and 2 get an editable price; any other value, 0 included, keeps it
    // read-only.
    return b.MusteriTipi() == 1 || b.MusteriTipi() == 2;
}

} // namespace

TSepeteEkleme::TSepeteEkleme(IPageHost &host, QWidget *page)
    : m_host(host)
    , m_page(page)
{}

QWidget *TSepeteEkleme::owner() const
{
    // Dialogs are parented to the page's top-level window, not to the page itself.
    return m_page->window();
}

void TSepeteEkleme::FillDialogFromList(Tstokayarinti &dialog, qv::Dataset &source)
{
    // The VAT rate is not shown; it feeds the dialog's totals and its F4 step.
    dialog.kdvoran = source.asFloat(u"KDV");
    dialog.barkod->setText(source.asString(u"BARKOD"));
    dialog.adi->setText(source.asString(u"ADI"));
    dialog.marka->setText(source.asString(u"MARKA"));
    dialog.finishkod->setText(source.asString(u"FINISHKOD"));
    dialog.model->setText(source.asString(u"MODEL"));
}

void TSepeteEkleme::OpenListDialog(std::int32_t stokno,
                                   qv::Dataset &source,
                                   bool ratePanel,
                                   const std::function<void(Tstokayarinti &)> &showPrice)
{
    // Held in a unique_ptr, so every return below deletes the dialog.
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(owner(), stokno));
    // The picture comes first; a failed download leaves the dialog's logo in place.
    LoadStockPicture(stokno, *d->Image1);
    FillDialogFromList(*d, source);
    // The rate panel stays hidden for non-salespeople, and for salespeople too when ratePanel is
    // false.
    if (isSalesperson(*m_host.loginRecord())) {
        d->setPriceEditable(true);
        if (ratePanel)
            d->GridPanel2->setVisible(true);
    }
    showPrice(*d);
    // Cancel, or closing the window, sends nothing.
    if (m_host.execModal(*d) != QDialog::Accepted)
        return;
    // The dialog confirms only a quantity it may send; the totals it showed
    // were computed with the same one.
    if (const std::optional<int> quantity = d->Quantity()) {
        // The price and rates go as they stand in the boxes when the dialog closed, so a
        // salesperson's edits are sent; source's current row supplies the rest.
        AddToBasket(source,
                    *quantity,
                    d->birimfiyat->value(),
                    d->edindirim1->value(),
                    d->edindirim2->value(),
                    d->edindirim3->value(),
                    d->edindirim4->value());
    }
}

void TSepeteEkleme::OpenStockListDialog(std::int32_t stokno, qv::Dataset &stok)
{
    OpenListDialog(stokno, stok, true, [&stok](Tstokayarinti &d) {
        // A negative mark leaves the dialog's own price and rates.
        const std::int32_t k = stok.asInteger(u"K");
        // A mark of 0 shows the discount text before INDIRIMYAZI; 1 or more shows the campaign
        // price.
        if (k == 0)
            showDiscountPrice(d, stok, QStringLiteral("İndirim: %"));
        else if (k > 0)
            showCampaignPrice(d, stok);
    });
}

void TSepeteEkleme::OpenNewItemDialog(std::int32_t stokno, qv::Dataset &YENILER)
{
    OpenListDialog(stokno, YENILER, true, [&YENILER](Tstokayarinti &d) {
        // Any mark not above 0, negatives included, shows the discount text here.
        if (YENILER.asInteger(u"K") > 0)
            showCampaignPrice(d, YENILER);
        else
            showDiscountPrice(d, YENILER, QStringLiteral("İndirim:  % "));
    });
}

void TSepeteEkleme::OpenCampaignItemDialog(std::int32_t stokno, qv::Dataset &kampstok)
{
    // Salespeople may change the campaign price, but see no rate panel.
    OpenListDialog(
        stokno, kampstok, false, [&kampstok](Tstokayarinti &d) { showCampaignPrice(d, kampstok); });
}

void TSepeteEkleme::OpenBasketLineDialog(std::int32_t sirano)
{
    qv::Dataset &sepet = basketLines();
    // An unknown line number opens nothing.
    const std::size_t row = findRow(sepet, u"SIRANO", sirano);
    if (row == qv::Dataset::npos)
        return;
    // Every read below, and UpdateBasketLine, work on the current row, so the line has to be made
    // current.
    sepet.setRecNo(row);
    const std::int32_t stokno = sepet.asInteger(u"STOKNO");
    std::unique_ptr<Tstokayarinti> d(Tstokayarinti::Ac(owner(), stokno));
    LoadStockPicture(stokno, *d->Image1);
    // The picture download may have run a local event loop; find the line again.
    const std::size_t again = findRow(sepet, u"SIRANO", sirano);
    if (again == qv::Dataset::npos)
        return;
    sepet.setRecNo(again);
    d->barkod->setText(sepet.asString(u"BARKOD"));
    d->adi->setText(sepet.asString(u"STOKADI"));
    d->marka->setText(sepet.asString(u"MARKA"));
    d->finishkod->setText(sepet.asString(u"FINISHKOD"));
    d->model->setText(sepet.asString(u"MODEL"));
    d->kdvoran = sepet.asFloat(u"KDV");
    d->edindirim1->setValue(sepet.asFloat(u"INDIRIMORANI1"));
    d->edindirim2->setValue(sepet.asFloat(u"INDIRIMORANI2"));
    d->edindirim3->setValue(sepet.asFloat(u"INDIRIMORANI3"));
    d->edindirim4->setValue(sepet.asFloat(u"INDIRIMORANI4"));
    if (isSalesperson(*m_host.loginRecord())) {
        d->setPriceEditable(true);
        d->GridPanel2->setVisible(true);
    }
    d->birimfiyat->setValue(sepet.asFloat(u"BIRIMFIYAT"));
    // The stored quantity is cut to a whole number for the quantity box.
    d->adet->setValue(int(sepet.asFloat(u"MIKTAR")));
    if (m_host.execModal(*d) == QDialog::Accepted) {
        // Without a valid quantity the update is skipped, but an accepted dialog still reloads the
        // basket.
        if (const std::optional<int> quantity = d->Quantity())
            UpdateBasketLine(sirano, *quantity, d->birimfiyat->value());
        reloadBasket();
    }
}

void TSepeteEkleme::AddToBasket(
    qv::Dataset &source, double quantity, double price, double d1, double d2, double d3, double d4)
{
    // The lambda captures by reference and runs inside SendBasketChange, so source must still be
    // on the chosen row when it runs.
    SendBasketChange([&](TServerMethods1Client &proxy,
                         std::unique_ptr<TSonucBilgisi> copy,
                         const TSonucBilgisi &sbilgi) {
        // The stock number and campaign mark come from source; the customer and sequence numbers
        // come from the login record.
        return proxy.SepetEkle2(std::move(copy),
                                sbilgi.CARINO(),
                                source.asInteger(u"STOK_STOKNO"),
                                source.asString(u"BARKOD"),
                                source.asString(u"ADI"),
                                quantity,
                                double(source.asInteger(u"KDV")),
                                price,
                                d1,
                                sbilgi.Sirano(),
                                source.asInteger(u"K"),
                                d2,
                                d3,
                                d4);
    });
}

void TSepeteEkleme::UpdateBasketLine(std::int32_t lineNo, double quantity, double price)
{
    qv::Dataset &sepet = basketLines();
    // The line's own stored rates travel, whatever the dialog's boxes say.
    SendBasketChange([&](TServerMethods1Client &proxy,
                         std::unique_ptr<TSonucBilgisi> copy,
                         const TSonucBilgisi &sbilgi) {
        // A 0 goes where AddToBasket passes the stock number, and the line number goes in its own
        // later argument.
        return proxy.SepetGuncelle2(std::move(copy),
                                    sbilgi.CARINO(),
                                    0,
                                    sepet.asString(u"BARKOD"),
                                    sepet.asString(u"STOKADI"),
                                    quantity,
                                    double(sepet.asInteger(u"KDV")),
                                    price,
                                    sepet.asFloat(u"INDIRIMORANI1"),
                                    sbilgi.Sirano(),
                                    lineNo,
                                    sepet.asFloat(u"INDIRIMORANI2"),
                                    sepet.asFloat(u"INDIRIMORANI3"),
                                    sepet.asFloat(u"INDIRIMORANI4"));
    });
}

void TSepeteEkleme::SendBasketChange(const BasketCall &call)
{
    TSonucBilgisi &sbilgi = *m_host.loginRecord();
    qv::SQLConnection &bagc = m_host.mainConnection();
    auto copy = std::make_unique<TSonucBilgisi>();
    // The copy is made before the connection check, so a failed check just discards it.
    copy->Kopyala(sbilgi);
    if (!qv::CheckConnection(bagc, true))
        return;
    std::int32_t result = 0;
    {
        // Declared before the proxy, so the proxy is destroyed first and the connection is closed
        // after it.
        CloseWhenDone closing{bagc};
        TServerMethods1Client proxy(bagc.DBXConnection_());
        result = call(proxy, std::move(copy), sbilgi);
    }
    // Only a result of 1 reloads the basket; any other value leaves the basket page as it was.
    if (result == 1)
        reloadBasket();
}

void TSepeteEkleme::LoadStockPicture(std::int32_t stokno, qv::AnimatedPicture &control)
{
    qv::SQLConnection &bagc = m_host.mainConnection();
    if (!qv::CheckConnection(bagc, true))
        return;
    // Declared outside the try, so the connection is closed only after a caught error's message
    // has been shown.
    CloseWhenDone closing{bagc};
    try {
        TServerMethods1Client proxy(bagc.DBXConnection_());
        std::int64_t boy = 0;
        QIODevice *stream = proxy.ResimVer5(stokno, boy);
        // The call fills in boy, which bounds the download; an empty result returns quietly and
        // leaves the picture unchanged.
        const std::optional<QByteArray> bytes = qv::DownloadStream(stream, boy);
        if (!bytes)
            return;
        QImage image;
        // Only JPEG data is accepted; anything else is thrown and then caught below, like a
        // download error.
        if (!image.loadFromData(*bytes, "JPEG"))
            throw qv::InvalidPicture("JPEG resmi okunamadı: geçersiz veri");
        control.setPixmap(QPixmap::fromImage(image));
    } catch (const std::exception &e) {
        // Errors end as a message and do not leave this method, so the dialog still opens without
        // a picture.
        qv::MessageSeam::showMessage(qv::errorKindName(e) + QStringLiteral(": ")
                                     + qv::errorText(e));
    }
}
