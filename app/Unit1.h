#pragma once

// The main window: every page of the ordering client is a tab of its page
// control. The window lays out the header, toolbar, legend and ticker, owns
// the main connection and the login record, composes the pages, and runs the
// start-up steps in their fixed order. The catalogue pages are classes of
// their own; the names here forward to them.

#include "listesayfasi.h"
#include "pagehost.h"
#include "sepetsayfasi.h"
#include "statuspictures.h"
#include "stoklistesisayfasi.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QChar;
class QCloseEvent;
class QDialog;
class QLabel;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class QPushButton;
class QTabWidget;
class QToolButton;
class PageLoad;
class QGroupBox;
class QIODevice;
class QImage;
class QTableWidget;
class TDuyurular;
class TMarqueeItem;
class TRealTimeMarquee;
class TBakiyelerSayfasi;
class TCariEkstreSayfasi;
class TOncekiSiparislerSayfasi;
class TSanalPosSayfasi;
class TSepetSayfasi;
class QuickOrderPage;
class TSonucBilgisi;
class TTanitimlar;
class Tbakiyesiparisler;

namespace qv {
class AnimatedPicture;
class TableData;
class DBGrid;
class Dataset;
struct FieldDef;
class SQLConnection;
class TableReader;
class UpperCaseEdit;
} // namespace qv

// The tab icons, 32 x 32, by icon index 0..12; null out of range.
inline constexpr int TabIconCount = 13;
QPixmap TabIcon(int index);

// The corporate web site the general menu opens; the caption shows its host.
extern const QString CorporateWebAddress;

class TForm1 : public QWidget, public IPageHost
{
    Q_OBJECT
public:
    // Builds the window only; FormCreate runs the start-up steps.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // --- start-up, in this order ---
    void FormCreate();
    void ApplyTitles();         // step 2
    void CreateLoginRecord();   // step 3
    void SetServerAddress();    // step 4
    void SetWebSiteCaption();   // step 5
    void RunLogin();            // step 6
    void StartStartupContent(); // step 7

    // The user type's changes to the window, once right after the login.
    void ApplyUserType();
    // The header labels from the login record.
    void AnaBilgiAl();

    // The start-up content step: the loaders run one after another on a
    // background thread and change controls only by blocking hand-overs;
    // the opening screens follow on the UI thread.
    void LoadStartupContent();
    void LoadTicker();
    void BannerREsimAl();
    void BannerREsimAlUst();
    void BannerREsimAlAlt();
    void AcilisReklamAdetAl();
    void BalonYaz();
    void ShowOpeningScreens();

    // --- announcements and promotions (forwards to tanitimlar and duyurular) ---
    // Reads a banner stream of its announced size and shows it (1 header,
    // 2 upper strip, 3 lower scrolling banner); from any thread.
    void ShowBannerStream(int banner, QIODevice *stream, std::int64_t size);
    void RealTimeMarquee1DrawItem(TRealTimeMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap);
    // The balloon captions of every row of the reader; from any thread.
    void BalonYazRows(qv::TableReader &rows);
    void sTabSheetduyuruShow();
    bool LoadAnnouncements();
    void cxGridduyuruBandedDuyuruDblClick();
    // "#KAMPANYA#", "#YENİ#" or a stock search text.
    void FollowTarget(const QString &target);
    bool startupContentRunning() const { return m_startupRunning; }
    bool announcementsLoading() const;

    // --- handlers ---
    void FormCloseQuery(bool &CanClose);
    void G1Click();
    void M1Click();
    void N4Click();
    void R1Click();
    void webitemClick();
    void musteritusClick();
    // "Başka Cari Seç": the customer selection, then the window follows the
    // chosen customer.
    void SelectOtherCustomer();
    void cxGrid1Resize();
    void cxGrid2Resize();
    void cxGrid6Resize();
    void cxkampanyaliResize();

    // --- stock search ---
    // The key filter of the search box; Enter ('\r') starts a search.
    void araeditKeyPress(QChar &Key);
    void SpeedButton2Click();
    // The price summary cell of the narrow layout; true when it drew.
    bool cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &painter,
                                                       const QStyleOptionViewItem &option,
                                                       int row);
    void SpeedButton1Click();
    void ResetSearch();
    // Background part of a search, on its own connection and login copy.
    using StockSearchResult = TStokListesiSayfasi::StockSearchResult;
    StockSearchResult SearchStock(const QString &kod,
                                  std::unique_ptr<TSonucBilgisi> bilgi,
                                  std::unique_ptr<qv::SQLConnection> connection);
    void FinishStockSearch(const StockSearchResult &result);
    bool stockSearchRunning() const;
    // The text the last search sent, as typed.
    QString lastStockSearchText() const;

    // --- the stock list's rows ---
    void cxGrid1DBTableView1DblClick();
    void S2Click();
    void S3Click();
    // "Sipariş Bakiyeleriniz": the open order balances of the account.
    void B1Click();
    void StokHareketleri1Click();
    // Double-click or "Sepete Ekle": the dialog on the basket line of the
    // item when it is in the basket, for a new line otherwise.
    void OpenStockEntry();
    void ShowStockMovements();
    // Runs the modal windows this window opens; a test may take them over.
    std::function<void(QDialog &)> execDialog;

    // --- new and campaign items ---
    void syenilerShow();
    void skampanyaliShow();
    using ListLoadResult = ::ListLoadResult;
    // Background steps on a connection clone; they touch no window.
    static ListLoadResult LoadNewItems(qv::SQLConnection &connection, std::int32_t carino);
    static ListLoadResult LoadCampaignItems(qv::SQLConnection &connection,
                                            std::int32_t carino,
                                            std::int32_t satici);
    void cxGridDBTableView5DblClick();
    void cxGridDBTableViewkampanyaliDblClick();
    bool newItemsLoading() const;
    bool campaignItemsLoading() const;

    // --- the add-to-basket dialog ---
    void OpenStockListDialog(std::int32_t stokno);
    void OpenNewItemDialog(std::int32_t stokno);
    void OpenCampaignItemDialog(std::int32_t stokno);
    void OpenBasketLineDialog(std::int32_t sirano);
    void AddToBasket(qv::Dataset &source,
                     double quantity,
                     double price,
                     double d1,
                     double d2,
                     double d3,
                     double d4);
    void UpdateBasketLine(std::int32_t lineNo, double quantity, double price);
    // The server picture of a stock item into a picture control.
    void LoadStockPicture(std::int32_t stokno, qv::AnimatedPicture &control);

    // --- the basket page (TSepetSayfasi; these forward to it) ---
    void ssepetShow();
    // On the UI thread (with totals and caption) or as a page load's step.
    void LoadBasket();
    void FinishBasketLoad();
    void ComputeBasketTotals();
    bool UpdateLineSelection(std::int32_t line, std::int32_t selection);
    void CariBakiyeUyariBak();
    void cxGridDBTableView1DblClick();
    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button2Click();
    bool basketLoading() const;
    // Sending: true when the order was saved.
    bool SendOrder(std::int32_t carrier,
                   std::int32_t cargoType,
                   const QString &message,
                   std::int32_t deliveryKind);

    // --- previous orders, statement, balances and payment pages (the
    // account pages; these forward to them) ---
    void soncekiShow();
    void S1Click(); // "Siparişi İncele"
    void cxGridDBTableView2DblClick();
    void SipariBakiyeleriniz1Click();
    void T1Click(); // "Tüm Siparişler": every stock item
    // layout: the page's columns of earlier loads (empty: take the server's).
    static ListLoadResult LoadPreviousOrders(qv::SQLConnection &connection,
                                             std::int32_t carino,
                                             const std::vector<qv::FieldDef> &layout = {});
    bool previousOrdersLoading() const;
    void sccariekstreShow();
    void H1Click(); // "Hareket İncele"
    void cxGridDBTableView4DblClick();
    static ListLoadResult LoadStatement(qv::SQLConnection &connection,
                                        std::int32_t carino,
                                        const std::vector<qv::FieldDef> &layout = {});
    bool statementLoading() const;
    // The balances window lives only while its page is shown.
    void sTabbakiyelerShow();
    void sTabbakiyelerHide();
    // Blocks on its own clone for the balance, as the page always did.
    QString GetAccountStatus();
    void ssShow();
    // The balances page's window, kept up to date by sTabbakiyelerShow/Hide.
    Tbakiyesiparisler *benimbakiyesiparisler = nullptr; // owned by sTabbakiyeler

    // --- column layout of the four weighted grids ---
    void LayoutStockGrid();
    void LayoutBasketGrid();
    void LayoutNewItemsGrid();
    void LayoutCampaignGrid();

    // The width the stock grid's layout compares with 1152: the outer width.
    int MainWindowWidth() const;
    // The screen width the lower grids compare with 1152; a test may fix it
    // (0 goes back to the real screen).
    int ScreenWidth() const override;

    // --- what the pages borrow ---
    qv::SQLConnection &mainConnection() override { return *bagc; }
    TSonucBilgisi *loginRecord() override { return sbilgi.get(); }
    void setPageCaption(QWidget *page, const QString &caption) override;
    int execModal(QDialog &dialog) override;
    void setScreenWidth(int pixels) { m_screenWidth = pixels; }

    // --- data ---
    // The promotions around the pages and the announcements tab; made first,
    // since the opening-screen count below is theirs.
    std::unique_ptr<TTanitimlar> tanitimlar;
    std::unique_ptr<TDuyurular> duyurular;
    int &_acilisadet; // duyurular->_acilisadet
    std::unique_ptr<TSonucBilgisi> sbilgi;
    std::unique_ptr<qv::SQLConnection> bagc;
    // The pages' own; borrowed here under the names every handler uses.
    qv::Dataset *stok = nullptr;
    qv::Dataset *sepet = nullptr;
    qv::Dataset *ONCEKILER = nullptr;
    qv::Dataset *EKSTRE = nullptr;
    qv::Dataset *YENILER = nullptr;
    qv::Dataset *kampstok = nullptr;
    TSaveDialog *SaveDialog1 = nullptr; // the basket page's

    // --- controls (owned by the window through their parents) ---
    QWidget *Panel1;
    qv::AnimatedPicture *Image1;
    QWidget *GridPanel1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *kullanicilbl;
    QLabel *cariadilbl;
    QLabel *saticilbl;
    qv::AnimatedPicture *RxGIFAnimator1; // tanitimlar's header banner
    QToolButton *Button3;

    QWidget *Panel2;
    QLabel *Image2;
    qv::UpperCaseEdit *araedit;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton1;
    QPushButton *musteritus;
    qv::AnimatedPicture *gifstokara;
    qv::AnimatedPicture *gifyeniler;
    qv::AnimatedPicture *gifkampanyali;
    qv::AnimatedPicture *gifduyuru;
    qv::AnimatedPicture *gifoncekiler;
    qv::AnimatedPicture *gifsepet;
    qv::AnimatedPicture *gifekstre;

    qv::AnimatedPicture *RxGIFAnimator2; // tanitimlar's banner strip

    QTabWidget *sPageControl1;
    QWidget *sstoklistesi;
    QWidget *ssepet;
    QWidget *shizlisiparis; // the quick-order page itself
    QWidget *sonceki;
    QWidget *sccariekstre;
    QWidget *syeniler;
    QWidget *skampanyali;
    QWidget *sTabSheetduyuru;
    QWidget *sTabbakiyeler;
    QWidget *ss;
    qv::DBGrid *cxGrid1;
    qv::DBGrid *cxGrid2;
    qv::DBGrid *cxGrid6;
    qv::DBGrid *cxkampanyali;
    qv::DBGrid *cxGrid3; // previous orders
    qv::DBGrid *cxGrid5; // account statement
    QMenu *poponceki;
    QAction *S1;
    QAction *SipariBakiyeleriniz1;
    QAction *T1;
    QMenu *popekstre;
    QAction *H1;

    QWidget *Panel3;
    QLabel *Label4;
    // tanitimlar's ticker panel.
    QWidget *Panel5;
    TRealTimeMarquee *kayanyazi;
    TRealTimeMarquee *RealTimeMarquee1;
    QLabel *Image3;
    // duyurular's grid; columns picture, title (hidden), target (hidden).
    QTableWidget *cxGridduyuru;

    // Stock list pop-up.
    QMenu *popstok;
    QAction *S2;
    QAction *N5;
    QAction *B1;
    QAction *N9;
    QAction *S3;
    QAction *N11;
    QAction *StokHareketleri1;

    // Basket page: the page's controls.
    QWidget *panelsec;
    QPushButton *Button4;
    QPushButton *Button5;
    QLabel *lbluyarbakiye;
    QWidget *Panel4;
    QGroupBox *GroupBox1;
    QLabel *aratoplaml;
    QLabel *indiriml;
    QLabel *nettutarl;
    QLabel *vergil;
    QLabel *geneltoplaml;
    QPushButton *Button1;
    QPushButton *Button2;
    QMenu *PopupMenu1;
    QAction *Deitir1;
    QAction *Sil1;
    QAction *SatrSil1;
    QAction *N1;
    QAction *HepsiniSil1;

    QMenu *Genelmenu;
    QAction *M1;
    QAction *N8;
    QAction *N4;
    QAction *N3;
    QAction *webitem;
    QAction *N2;
    QAction *G1;
    QAction *N10;
    QAction *R1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildHeader();
    void BuildToolbar();
    void BuildPages();
    void BuildLegend();
    void BuildTicker();
    void BuildMenu();
    void BuildPromotions();
    // Lets a running start-up step end before the window goes.
    void StopStartupContent();
    void BuildCataloguePages();
    void ConnectSearchBox();
    void BuildBasketPage();
    // The quick order's ties to the basket and the previous orders.
    void ConnectQuickOrderPage();
    void BuildAccountPages();
    void StartStockSearch();
    void PageShown(int index);
    // The line of the basket for a stock number, loading the basket first
    // when it was never loaded; 0 when the item is not in it.
    std::int32_t BasketLineOf(std::int32_t stokno);

    int m_screenWidth = 0;
    bool m_shownOnce = false;
    // The pages, children of their tabs.
    TStokListesiSayfasi *m_stockPage = nullptr; // sstoklistesi
    TListeSayfasi *m_newItemsPage = nullptr;    // syeniler
    TListeSayfasi *m_campaignPage = nullptr;    // skampanyali
    TSepetSayfasi *m_basketPage = nullptr;
    QuickOrderPage *m_quickOrderPage = nullptr;
    TOncekiSiparislerSayfasi *m_previousOrdersPage = nullptr;
    TCariEkstreSayfasi *m_statementPage = nullptr;
    TBakiyelerSayfasi *m_balancesPage = nullptr;
    TSanalPosSayfasi *m_paymentPage = nullptr;
    QWidget *m_shownPage = nullptr; // the page whose hiding is still to come
    bool m_startupRunning = false;
    std::atomic<bool> m_startupBackground{false};
    std::atomic<bool> m_closing{false};
};
