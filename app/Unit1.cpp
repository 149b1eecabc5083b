/*
 * Builds and runs the main window of the client: a header with the login details and a general
 * menu, a search toolbar with busy indicators, a tab widget of pages, a status legend, a ticker
 * and promotions. The constructor only builds widgets and sets the connection parameters.
 * FormCreate then runs the start-up in a fixed order: titles, a login record filled with machine
 * facts, the server address, the login dialog, and the start-up content. Most page work lives in
 * page objects (stock list, new items, campaign, quick order), and the window's search, layout,
 * resize and draw methods forward to them. Closing asks for confirmation and ends the process on
 * yes.
 */
#include "Unit1.h"

#include "animatedpicture.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "config.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "duyurular.h"
#include "exitseam.h"
#include "fonts.h"
#include "girisformu.h"
#include "kullanicikayitu.h"
#include "machinefacts.h"
#include "mailformu.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "proxim.h"
#include "quickorderpage.h"
#include "sharedsettings.h"
#include "statuspictures.h"
#include "stoklistesi.h"
#include "tanitimlar.h"
#include "theme.h"
#include "uithread.h"
#include "uppercaseedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <initializer_list>

// Comes from a build setting. Only its host part is shown, as the caption of the web menu item.
const QString CorporateWebAddress = QStringLiteral(QV_CORPORATE_WEB);

namespace {

using qv::svgPixmap;
using qv::tahoma;

// Hands every key press of one widget to a handler; true consumes it.
class KeyPressFilter : public QObject
{
public:
    // The handler receives each key press of the watched widget, and its result decides whether
    // that press is consumed.
    KeyPressFilter(std::function<bool(QKeyEvent &)> handler, QObject *parent)
        : QObject(parent)
        , m_handler(std::move(handler))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses reach the handler. Every other event goes to the base filter, which
        // passes it on.
        if (event->type() == QEvent::KeyPress)
            return m_handler(*static_cast<QKeyEvent *>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent &)> m_handler;
};

// Puts the focus on a widget once it is enabled again, then goes.
class FocusWhenEnabled : public QObject
{
public:
    // Parented to the target, so it is deleted together with the target if the target never
    // becomes enabled again.
    explicit FocusWhenEnabled(QWidget *target)
        : QObject(target)
        , m_target(target)
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts only on the enabled change that leaves the target enabled. A hidden target is not
        // focused, but the filter still deletes itself.
        if (watched == m_target && event->type() == QEvent::EnabledChange
            && m_target->isEnabled()) {
            if (m_target->isVisible())
                m_target->setFocus(Qt::ShortcutFocusReason);
            deleteLater();
        }
        // Never consumes the event, so the target still handles its own enabled change.
        return false;
    }

private:
    QWidget *m_target;
};

// Each indicator starts hidden, and its picture is stretched into a fixed 28 by 27 box.
qv::AnimatedPicture *busyIndicator(const char *name, QWidget *parent)
{
    auto *g = new qv::AnimatedPicture(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setFixedSize(28, 27);
    g->setStretch(true);
    g->setVisible(false);
    g->setAccessibleName(QStringLiteral("Yükleniyor"));
    return g;
}

QToolButton *toolButton(const char *name, const QString &hint, const QString &icon, QWidget *parent)
{
    // A flat 31 by 29 button with a 20 by 20 icon. The hint serves both as the tooltip and as the
    // accessible name.
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(QIcon(svgPixmap(icon, QSize(20, 20))));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(31, 29);
    b->setAutoRaise(true);
    // Reached by Tab, not by a click: a click must not take the focus
    // from the search box.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

// Pads the index to two digits, so 3 reads :/tabs/03.svg and 12 reads :/tabs/12.svg. An index
// outside 0 to TabIconCount minus 1 gives a null pixmap.
QPixmap TabIcon(int index)
{
    initClientAssets();
    if (index < 0 || index >= TabIconCount)
        return {};
    return svgPixmap(QStringLiteral(":/tabs/%1.svg").arg(index, 2, 10, QLatin1Char('0')),
                     QSize(32, 32));
}

// _acilisadet is initialised from duyurular, and members initialise in declaration order, so
// duyurular must be declared before _acilisadet.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , tanitimlar(std::make_unique<TTanitimlar>(*this))
    , duyurular(std::make_unique<TDuyurular>(*this, this))
    , _acilisadet(duyurular->_acilisadet)
    , bagc(std::make_unique<qv::SQLConnection>())
{
    initClientAssets();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel Otomotiv B2B Programı"));
    setFont(tahoma(13, true));
    resize(1350, 652);

    // HostName starts empty and Port is set again by SetServerAddress during FormCreate. Until
    // then the connection has no server.
    bagc->ConnectionName = QStringLiteral("DataSnapCONNECTION");
    bagc->DriverName = QStringLiteral("DataSnap");
    bagc->LoginPrompt = false;
    auto &params = bagc->params();
    params[QStringLiteral("DriverName")] = QStringLiteral("DataSnap");
    params[QStringLiteral("CommunicationProtocol")] = QStringLiteral("tcp/ip");
    params[QStringLiteral("Port")] = QStringLiteral("9090");
    params[QStringLiteral("HostName")] = QString();
    params[QStringLiteral("DatasnapContext")] = QStringLiteral("datasnap/");
    params[QStringLiteral("DSProxyPort")] = QStringLiteral("8090");
    // "{}" unless the build turns TLS on.
    params[QStringLiteral("Filters")] = QString::fromUtf8(QV_SERVER_FILTERS);

    // The parts are built in this order because later parts use earlier ones. The menu button of
    // BuildHeader needs Genelmenu from BuildMenu, and BuildPages wires the search box from
    // BuildToolbar.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    BuildMenu();
    BuildHeader();
    BuildToolbar();
    RxGIFAnimator2 = tanitimlar->BuildBannerStrip(this);
    RxGIFAnimator2->setAccessibleName(QStringLiteral("Tanıtım şeridi"));
    BuildPages();
    BuildLegend();
    BuildTicker();
    BuildPromotions();

    // Stacked top to bottom. Only the page control has stretch 1, so it alone takes the extra
    // height.
    root->addWidget(Panel1);
    root->addWidget(Panel2);
    root->addWidget(RxGIFAnimator2);
    root->addWidget(sPageControl1, 1);
    root->addWidget(Panel3);
    root->addWidget(Panel5);
}

TForm1::~TForm1()
{
    // Runs while every member still exists, before any grid is detached or any member is
    // destroyed.
    StopStartupContent();
    // The grids read the datasets until they go; detach them first. The
    // pages detach their own grids.
    for (qv::DBGrid *g : {cxGrid1, cxGrid6, cxkampanyali})
        g->detach();
}

void TForm1::BuildMenu()
{
    Genelmenu = new QMenu(this);
    Genelmenu->setObjectName(QStringLiteral("Genelmenu"));
    // Every entry, separators included, gets an object name, so any of them can be found by name.
    const auto item = [this](const char *name, const QString &caption) {
        QAction *a = Genelmenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto separator = [this](const char *name) {
        QAction *a = Genelmenu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    M1 = item("M1", QStringLiteral("Mail Gönder"));
    N8 = separator("N8");
    N4 = item("N4", QStringLiteral("Şifre Değiştirme İsteği"));
    N3 = separator("N3");
    // Starts without a caption. SetWebSiteCaption fills it during start-up.
    webitem = item("webitem", QString());
    N2 = separator("N2");
    G1 = item("G1", QStringLiteral("Çıkış"));
    N10 = separator("N10");
    R1 = item("R1", QStringLiteral("Raporlar"));
    // Starts hidden. ApplyUserType shows it only for user types 1 and 2.
    R1->setVisible(false);

    connect(M1, &QAction::triggered, this, &TForm1::M1Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(webitem, &QAction::triggered, this, &TForm1::webitemClick);
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    connect(R1, &QAction::triggered, this, &TForm1::R1Click);
}

void TForm1::BuildHeader()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // A fixed-height strip of 100 pixels, painted white through its palette.
    Panel1->setFixedHeight(100);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(pal);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);

    Image1 = new qv::AnimatedPicture(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(350, 100);
    Image1->setProportional(true);
    Image1->setSpinnerWhenEmpty(false);
    Image1->setPixmap(svgPixmap(QStringLiteral(":/logo.svg"), QSize(350, 100)));
    Image1->setAccessibleName(QStringLiteral("Quorvel Otomotiv"));
    row->addWidget(Image1);

    GridPanel1 = new QWidget(Panel1);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    // 442 at design; on narrow windows the labels give way, not the banner.
    GridPanel1->setMinimumWidth(180);
    GridPanel1->setMaximumWidth(442);
    GridPanel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 10, 0, 10);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    // The captions and the values share the panel's width in the ratio 18 to 82.
    grid->setColumnStretch(0, 18);
    grid->setColumnStretch(1, 82);
    const auto caption = [this, grid](const char *name, const QString &text, int r) {
        auto *l = new QLabel(text, GridPanel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, r, 0);
        return l;
    };
    const auto value = [this, grid](const char *name, int r) {
        auto *l = new QLabel(GridPanel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Long salesperson texts must not push the banner away.
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette p = l->palette();
        // The values are drawn in red. The captions keep the panel's text colour.
        p.setColor(QPalette::WindowText, QColor(0xE2, 0x0A, 0x17));
        l->setPalette(p);
        grid->addWidget(l, r, 1);
        return l;
    };
    Label1 = caption("Label1", QStringLiteral("Kullanıcı: "), 0);
    kullanicilbl = value("kullanicilbl", 0);
    Label2 = caption("Label2", QStringLiteral("Firma: "), 1);
    cariadilbl = value("cariadilbl", 1);
    Label3 = caption("Label3", QStringLiteral("Temsilci: "), 2);
    saticilbl = value("saticilbl", 2);
    row->addWidget(GridPanel1, 1);
    row->addStretch(0);

    RxGIFAnimator1 = tanitimlar->BuildHeaderBanner(Panel1);
    RxGIFAnimator1->setAccessibleName(QStringLiteral("Tanıtım"));
    row->addWidget(RxGIFAnimator1);
    row->addSpacing(4);

    // A tall menu button that opens Genelmenu. Like the toolbar buttons, it takes focus only
    // through Tab.
    Button3 = new QToolButton(Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setFixedSize(84, 94);
    Button3->setIcon(QIcon(svgPixmap(QStringLiteral(":/menu.svg"), QSize(56, 56))));
    Button3->setIconSize(QSize(56, 56));
    Button3->setPopupMode(QToolButton::MenuButtonPopup);
    Button3->setMenu(Genelmenu);
    Button3->setFocusPolicy(Qt::TabFocus);
    // Space opens the menu from the keyboard.
    Button3->setPopupMode(QToolButton::InstantPopup);
    Button3->setToolTip(QStringLiteral("Genel Menü"));
    Button3->setAccessibleName(QStringLiteral("Genel Menü"));
    row->addWidget(Button3);
}

void TForm1::BuildToolbar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(35);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);

    Image2 = new QLabel(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(svgPixmap(QStringLiteral(":/search.svg"), QSize(22, 22)));
    Image2->setFixedSize(26, 29);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setAccessibleName(QStringLiteral("Stok Ara"));
    row->addWidget(Image2);

    // The search box, 340 by 29, uses a larger font than the rest of the toolbar.
    araedit = new qv::UpperCaseEdit(Panel2);
    araedit->setObjectName(QStringLiteral("araedit"));
    araedit->setFixedSize(340, 29);
    araedit->setFont(tahoma(20, false));
    araedit->setAccessibleName(QStringLiteral("Stok Ara"));
    araedit->setToolTip(QStringLiteral("Stok Ara (Ctrl+F, F3)"));
    row->addWidget(araedit);

    SpeedButton2
        = toolButton("SpeedButton2", QStringLiteral("Ara"), QStringLiteral(":/find.svg"), Panel2);
    row->addWidget(SpeedButton2);
    SpeedButton1 = toolButton(
        "SpeedButton1", QStringLiteral("Temizle"), QStringLiteral(":/clear.svg"), Panel2);
    row->addWidget(SpeedButton1);

    musteritus = new QPushButton(QStringLiteral("Başka Cari Seç"), Panel2);
    musteritus->setObjectName(QStringLiteral("musteritus"));
    musteritus->setFixedSize(149, 29);
    musteritus->setVisible(false);
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
    row->addWidget(musteritus);

    // One busy indicator per load. All start hidden and sit in a row after the search controls,
    // with the stretch pushing them left.
    gifstokara = busyIndicator("gifstokara", Panel2);
    gifyeniler = busyIndicator("gifyeniler", Panel2);
    gifkampanyali = busyIndicator("gifkampanyali", Panel2);
    gifduyuru = busyIndicator("gifduyuru", Panel2);
    gifoncekiler = busyIndicator("gifoncekiler", Panel2);
    gifsepet = busyIndicator("gifsepet", Panel2);
    gifekstre = busyIndicator("gifekstre", Panel2);
    for (qv::AnimatedPicture *g :
         {gifstokara, gifyeniler, gifkampanyali, gifduyuru, gifoncekiler, gifsepet, gifekstre})
        row->addWidget(g);
    row->addStretch(1);
}

// The page table reads m_stockPage, m_newItemsPage, m_campaignPage and m_quickOrderPage, so they
// must exist before it.
void TForm1::BuildPages()
{
    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setIconSize(QSize(32, 32));
    sPageControl1->setDocumentMode(true);
    sPageControl1->setFont(tahoma(13, false));
    sPageControl1->tabBar()->setExpanding(false);
    sPageControl1->setAccessibleName(QStringLiteral("Sayfalar"));
    sPageControl1->tabBar()->setAccessibleName(QStringLiteral("Sayfalar"));

    BuildCataloguePages();
    // Made without a parent. addTab below reparents it into the tab widget.
    m_quickOrderPage = new QuickOrderPage(*this, nullptr);

    struct Page
    {
        QWidget **member;
        const char *name;
        QString caption;
        int icon;
        QWidget *made = nullptr; // a page class of its own, with its layout
    };
    // The tabs follow this table's order, and the number is the TabIcon index: 12 reads
    // :/tabs/12.svg.
    const Page pages[] = {
        {&sstoklistesi, "sstoklistesi", QStringLiteral("Stok Listesi"), 0, m_stockPage},
        {&ssepet, "ssepet", QStringLiteral("Sepet"), 8},
        {&shizlisiparis, "shizlisiparis", QStringLiteral("Hızlı Sipariş"), 2, m_quickOrderPage},
        {&sonceki, "sonceki", QStringLiteral("Önceki Siparişler"), 3},
        {&sccariekstre, "sccariekstre", QStringLiteral("Cari Ekstre"), 1},
        {&syeniler, "syeniler", QStringLiteral("Yeni Stoklar"), 10, m_newItemsPage},
        {&skampanyali, "skampanyali", QStringLiteral("Kampanyalı Stoklar"), 6, m_campaignPage},
        {&sTabSheetduyuru, "sTabSheetduyuru", QStringLiteral("Duyurular"), 5},
        {&sTabbakiyeler, "sTabbakiyeler", QStringLiteral("Bakiyeler"), 7},
        {&ss, "ss", QStringLiteral("Sanal Pos"), 12},
    };
    for (const Page &p : pages) {
        // Pages without a class of their own become an empty widget with a vertical layout that
        // has no margins and no spacing.
        QWidget *w = p.made;
        if (!w) {
            w = new QWidget;
            w->setObjectName(QString::fromLatin1(p.name));
            auto *layout = new QVBoxLayout(w);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        w->setFont(font()); // the page contents keep the window's font, not the tabs'
        // The member is set to the widget the tab holds, whether a page class or a plain widget.
        const int tab = sPageControl1->addTab(w, QIcon(TabIcon(p.icon)), p.caption);
        *p.member = w;
        // Ctrl+1 ... Ctrl+9 and Ctrl+0: the tabs in their order, as the keys
        // lie on the keyboard. The caption carries a count, so the hint names
        // the page by its plain name.
        if (tab > 9)
            continue;
        // Tab 0 gets Ctrl+1, tab 8 gets Ctrl+9, and tab 9, the tenth page, gets Ctrl+0.
        const QKeySequence key(
            QKeyCombination(Qt::ControlModifier, Qt::Key(tab == 9 ? Qt::Key_0 : Qt::Key_1 + tab)));
        sPageControl1->setTabToolTip(
            tab, p.caption + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
        auto *shortcut = new QShortcut(key, this);
        // The index is looked up when the key is pressed. A hidden or disabled tab ignores its
        // key, such as the campaign tab that ApplyUserType hides for type 4.
        connect(shortcut, &QShortcut::activated, this, [this, w] {
            const int at = sPageControl1->indexOf(w);
            if (!sPageControl1->isTabVisible(at) || !sPageControl1->isTabEnabled(at))
                return;
            sPageControl1->setCurrentIndex(at);
            // Into the page: where it says, else on its list, else on its
            // first control.
            if (QWidget *proxy = w->focusProxy()) {
                proxy->setFocus(Qt::ShortcutFocusReason);
                return;
            }
            const auto *list = w->findChild<qv::DBGrid *>();
            if (list && list->view()->isVisible()) {
                if (list->view()->isEnabled())
                    list->view()->setFocus(Qt::ShortcutFocusReason);
                else
                    new FocusWhenEnabled(list->view()); // its load holds it
                return;
            }
            // Walks the focus chain from the page. It stops on wrapping back to the page or to the
            // window, and focuses the first visible, enabled descendant that accepts Tab focus.
            for (QWidget *n = w->nextInFocusChain(); n && n != w && n != this;
                 n = n->nextInFocusChain()) {
                if (w->isAncestorOf(n) && n->isVisible() && n->isEnabled()
                    && (n->focusPolicy() & Qt::TabFocus)) {
                    n->setFocus(Qt::ShortcutFocusReason);
                    break;
                }
            }
        });
    }
    // Ctrl+F and F3 both focus the search box and select its text, so typing replaces the old
    // search.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            araedit->setFocus(Qt::ShortcutFocusReason);
            araedit->selectAll();
        });
    }

    // These steps run after the page table because they fill or wire the pages and grids it made.
    // ConnectSearchBox also needs araedit and the two search buttons.
    ConnectSearchBox();
    BuildBasketPage();
    BuildAccountPages();
    ConnectQuickOrderPage();

    // A screen reader names each list by its page.
    const std::pair<qv::DBGrid *, const char *> lists[] = {
        {cxGrid1, "Stok Listesi"},
        {cxGrid2, "Sepet"},
        {cxGrid3, "Önceki Siparişler"},
        {cxGrid5, "Cari Ekstre"},
        {cxGrid6, "Yeni Stoklar"},
        {cxkampanyali, "Kampanyalı Stoklar"},
    };
    // Every grid named here must exist by now. The steps above make them.
    for (const auto &[grid, name] : lists)
        grid->setAccessibleName(QString::fromUtf8(name));

    // The stock list is made current before currentChanged is connected, so PageShown does not run
    // for this first selection.
    sPageControl1->setCurrentWidget(sstoklistesi);
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TForm1::PageShown);
}

void TForm1::BuildLegend()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(27);
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);

    // A fixed bold 11-pixel font for the legend, set on the panel so that its labels inherit it.
    QFont legendFont(QStringLiteral("MS Sans Serif"));
    legendFont.setPixelSize(11);
    legendFont.setBold(true);
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::WindowText, QColor(0x43, 0x4C, 0x58)); // BGR 5786691
    Panel3->setPalette(pal);
    Panel3->setFont(legendFont);
    Panel3->setAccessibleName(QStringLiteral("Durum Açıklaması"));

    // The legend's caption label is returned and stored as Label4. The status entries follow it in
    // the same row.
    Label4 = addStatusLegend(*row, Panel3, QStringLiteral("Durum Açıklaması:    "), true);
    Label4->setObjectName(QStringLiteral("Label4"));
    row->addStretch(1);
}

void TForm1::BuildTicker()
{
    // tanitimlar builds the ticker panel. Its parts are copied into the window's own members so
    // the window can reach them.
    Panel5 = tanitimlar->BuildTickerPanel(this);
    RealTimeMarquee1 = tanitimlar->RealTimeMarquee1;
    kayanyazi = tanitimlar->kayanyazi;
    Image3 = tanitimlar->Image3;
}

// --- start-up ---

void TForm1::FormCreate()
{
    // The order matters. RunLogin reads sbilgi and the connection address set by the two steps
    // before it, and it decides whether the process goes on to the start-up content.
    _acilisadet = 0;
    ApplyTitles();
    CreateLoginRecord();
    SetServerAddress();
    SetWebSiteCaption();
    RunLogin();
    StartStartupContent();
}

void TForm1::ApplyTitles()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel Otomotiv B2B"));
    setWindowTitle(QStringLiteral("Quorvel Otomotiv B2B Programı"));
    // Message boxes shown through the seam use a 15-point font.
    qv::MessageSeam::setFontPointSize(15);
}

void TForm1::CreateLoginRecord()
{
    sbilgi = std::make_unique<TSonucBilgisi>();
    // The login record carries the computer name, the OS user, the local IP and a machine id to
    // the login.
    sbilgi->setBilgiSayarAdi(ComputerName());
    sbilgi->setBilgisayarKullanici(WindowsUserName());
    sbilgi->setIcip(LocalIpAddress());
    sbilgi->setBILGISAYARID(MachineId());
}

void TForm1::SetServerAddress()
{
    // Written before the login dialog gets bagc, so the login talks to this host on port 9090.
    bagc->params()[QStringLiteral("HostName")] = ServerHostName;
    bagc->params()[QStringLiteral("Port")] = QStringLiteral("9090");
}

void TForm1::SetWebSiteCaption()
{
    // Only the host part of the address is shown, without scheme or path.
    webitem->setText(QUrl(CorporateWebAddress).host());
}

void TForm1::RunLogin()
{
    // The dialog gets raw pointers to bagc and sbilgi. It is freed right after a successful exec,
    // before sbilgi is read below.
    auto login = std::make_unique<Tgirisform>(this);
    login->bagim = bagc.get();
    login->Bilgim = sbilgi.get();
    // A cancelled login ends the process with code 0. So does an accepted one that leaves Disip
    // empty or only whitespace.
    if (login->exec() != QDialog::Accepted) {
        qv::terminateProcess(0);
        return;
    }
    login.reset();
    if (sbilgi->Disip().trimmed().isEmpty()) {
        qv::terminateProcess(0);
        return;
    }
    // Runs only after a login that went through, because the user type comes from the login
    // record.
    ApplyUserType();
}

void TForm1::ApplyUserType()
{
    // Shown or hidden, and offered in the column customisation or not.
    const auto columns
        = [](qv::DBGrid *grid, std::initializer_list<const char16_t *> fields, bool on) {
              for (const char16_t *field : fields) {
                  if (qv::DBGridColumn *c = grid->columnByFieldName(field)) {
                      c->setVisible(on);
                      c->setOffered(on);
                  }
              }
          };
    // Types 1 and 2 get Başka Cari Seç, the stock columns KALAN, ALINANSIPARIS and VERILENSIPARIS,
    // the basket's KALAN and the reports item. Type 3 loses the basket's DURUM. Type 4 loses the
    // campaign tab and the KAMPFIYAT and K columns. Any other type changes nothing.
    switch (sbilgi->MusteriTipi()) {
    case 1:
    case 2:
        musteritus->setVisible(true);
        for (qv::DBGrid *g : {cxGrid1, cxGrid6, cxkampanyali})
            columns(g, {u"KALAN", u"ALINANSIPARIS", u"VERILENSIPARIS"}, true);
        columns(cxGrid2, {u"KALAN"}, true);
        R1->setVisible(true);
        break;
    case 3:
        columns(cxGrid2, {u"DURUM"}, false);
        R1->setVisible(false);
        break;
    case 4:
        sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), false);
        for (qv::DBGrid *g : {cxGrid1, cxGrid6})
            columns(g, {u"KAMPFIYAT", u"K"}, false);
        R1->setVisible(false);
        break;
    default:
        break;
    }
}

// Fills the header values from the login record. The representative's label joins the name, phone
// and e-mail in one line.
void TForm1::AnaBilgiAl()
{
    kullanicilbl->setText(sbilgi->ADI());
    cariadilbl->setText(sbilgi->CariAdi());
    saticilbl->setText(sbilgi->SaticiAdi() + QStringLiteral(" Telefonu: ") + sbilgi->SaticiTelefon()
                       + QStringLiteral(" email: ") + sbilgi->SaticiMail());
}

// The start-up content step is with the announcements and promotions.

// --- handlers ---

void TForm1::closeEvent(QCloseEvent *event)
{
    // The event is accepted only if FormCloseQuery leaves canClose true. A no answer sets it
    // false, while a yes ends the process inside FormCloseQuery.
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show puts the focus in the search box. Later shows leave the focus where it
    // was.
    if (!m_shownOnce) {
        m_shownOnce = true;
        araedit->setFocus();
    }
}

void TForm1::FormCloseQuery(bool &CanClose)
{
    // Yes is the default button, so pressing Enter in the dialog confirms the exit.
    const int answer = ShowMessageDialog(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"),
                                         int(qv::DialogKind::Question),
                                         qv::buttonSet({qv::mbYes, qv::mbNo}),
                                         qv::mbYes,
                                         this);
    if (answer == qv::mrYes) {
        qv::terminateProcess(0);
        return;
    }
    CanClose = false;
}

void TForm1::G1Click()
{
    // Çıkış goes through close(), so it asks the same question as closing the window by its frame.
    close();
}

void TForm1::M1Click()
{
    // A modal form on the stack, given the login record and the main connection. It is gone once
    // execModal returns.
    Tmailform form(this, *sbilgi, *bagc);
    execModal(form);
}

void TForm1::N4Click()
{
    Tkullanicikayit form(this, *sbilgi, *bagc);
    execModal(form);
}

// R1Click and musteritusClick: Unit1_salesperson.cpp.

void TForm1::webitemClick()
{
    // The result of openUrl is not checked. The search box gets the focus back with its text
    // selected.
    QDesktopServices::openUrl(QUrl(CorporateWebAddress));
    araedit->selectAll();
    araedit->setFocus();
}

void TForm1::cxGrid1Resize()
{
    // The resize handlers only forward to the page objects that own these grids.
    m_stockPage->cxGrid1Resize();
}

void TForm1::cxGrid6Resize()
{
    m_newItemsPage->GridResize();
}

void TForm1::cxkampanyaliResize()
{
    m_campaignPage->GridResize();
}

// --- layouts ---

int TForm1::MainWindowWidth() const
{
    // The width includes the window frame, not only the client area.
    return frameGeometry().width();
}

void TForm1::setPageCaption(QWidget *page, const QString &caption)
{
    // The tab is found by its page widget, so a caption follows its page wherever the tab is. An
    // unknown page gives index -1.
    sPageControl1->setTabText(sPageControl1->indexOf(page), caption);
}

int TForm1::ScreenWidth() const
{
    // A positive m_screenWidth is used instead of the real screen. With no screen at all the
    // result is 0.
    if (m_screenWidth > 0)
        return m_screenWidth;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

void TForm1::LayoutStockGrid()
{
    m_stockPage->LayoutStockGrid();
}

void TForm1::LayoutNewItemsGrid()
{
    m_newItemsPage->LayoutGrid();
}

void TForm1::LayoutCampaignGrid()
{
    m_campaignPage->LayoutGrid();
}

// --- stock search ---

// The box and its buttons stay in the toolbar; the search itself is the
// stock list page's.
void TForm1::ConnectSearchBox()
{
    // self lets the filter do nothing once the window is gone. refolding is shared between calls
    // so that the key the filter sends itself passes through.
    QPointer<TForm1> self(this);
    auto refolding = std::make_shared<bool>(false);
    araedit->installEventFilter(new KeyPressFilter(
        [self, refolding](QKeyEvent &e) {
            if (!self || *refolding)
                return false;
            // Return and Enter start the search and are consumed, so the edit never sees them.
            if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
                QChar key(u'\r');
                self->araeditKeyPress(key);
                return true;
            }
            // Presses that carry no single character, such as arrows or shortcuts, pass to the
            // edit untouched.
            if (e.text().size() != 1)
                return false;
            const QChar typed = e.text().at(0);
            QChar key = typed;
            self->araeditKeyPress(key);
            // An unchanged key goes to the edit as usual. A changed key is consumed, and unless it
            // was folded to nothing it is sent again as the folded character.
            if (key == typed)
                return false;
            if (!key.isNull()) {
                // The folded letter goes in as if typed, so the edit's upper
                // case rule still applies to it.
                QKeyEvent folded(QEvent::KeyPress, 0, e.modifiers(), QString(key));
                *refolding = true;
                // sendEvent runs this same filter synchronously. refolding makes that run return
                // false, so the folded key reaches the edit instead of being folded twice.
                QCoreApplication::sendEvent(self->araedit, &folded);
                *refolding = false;
            }
            return true;
        },
        araedit));
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

// Key works both ways: FoldSearchKey maps it first. A carriage return is then cleared to a null
// QChar before the search starts, so the caller drops the key.
void TForm1::araeditKeyPress(QChar &Key)
{
    Key = FoldSearchKey(Key);
    if (Key == u'\r') {
        Key = QChar();
        StartStockSearch();
    }
}

void TForm1::SpeedButton2Click()
{
    // The button acts as Enter in the box and does nothing while the box is disabled.
    if (!araedit->isEnabled())
        return;
    QChar key(u'\r');
    araeditKeyPress(key);
}

void TForm1::SpeedButton1Click()
{
    // The clear button resets the search through the same checks as ResetSearch.
    ResetSearch();
}

bool TForm1::stockSearchRunning() const
{
    return m_stockPage->stockSearchRunning();
}

QString TForm1::lastStockSearchText() const
{
    return m_stockPage->lastStockSearchText();
}

void TForm1::StartStockSearch()
{
    // A running search keeps the box disabled; nothing may start a second one.
    if (!araedit->isEnabled() || stockSearchRunning())
        return;
    // The stock list page is shown before the search starts, so its results come up in view.
    sPageControl1->setCurrentWidget(sstoklistesi);
    m_stockPage->StartStockSearch(araedit->text());
}

TForm1::StockSearchResult TForm1::SearchStock(const QString &kod,
                                              std::unique_ptr<TSonucBilgisi> bilgi,
                                              std::unique_ptr<qv::SQLConnection> connection)
{
    // Both the login record copy and the connection are moved in, so ownership passes to the stock
    // page's search.
    return m_stockPage->SearchStock(kod, std::move(bilgi), std::move(connection));
}

void TForm1::FinishStockSearch(const StockSearchResult &result)
{
    m_stockPage->FinishStockSearch(result);
}

void TForm1::ResetSearch()
{
    // Ignored while the box is disabled. Otherwise it clears the page's results, shows the stock
    // list, and empties and focuses the box.
    if (!araedit->isEnabled())
        return;
    m_stockPage->ResetSearch();
    sPageControl1->setCurrentWidget(sstoklistesi);
    araedit->clear();
    araedit->selectAll();
    araedit->setFocus();
}

bool TForm1::cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(QPainter &painter,
                                                           const QStyleOptionViewItem &option,
                                                           int row)
{
    // Returns whatever the stock page returns for drawing a price cell.
    return m_stockPage->cxGrid1DBTableView1FiyatBilgisiCustomDrawCell(painter, option, row);
}
