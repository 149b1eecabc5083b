/*
 * Checks a small HTML-like markup engine through parsing, entity decoding, measuring with Extend,
 * painting with Draw and collecting link regions with CollectLinks. Each test builds a TSimpleHTML
 * from a string and compares its tree output, measured sizes or painted pixels with values worked
 * out here from Qt font metrics or solid images. Pictures come from the OnGetImage hook, set
 * before the first measure or draw, or from files when no hook is set. The helpers in the
 * anonymous namespace give a fixed base font and a white canvas, so expected sizes match what the
 * painter measures.
 */
#include "SimpleHTML.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Base font shared by Canvas and by the expected sizes; relative sizes such as SIZE=+2 (12 points)
// and SIZE=-3 (7 points) in the measure cases build on these 10 points.
QFont baseFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(10);
    return f;
}

// A white picture with a painter carrying the base font and black text.
struct Canvas
{
    QImage image;
    // Stays active until a test calls p.end(); the pixel checks read image only after that.
    QPainter p;
    // The default 200 by 40 size is what the centring and offset arithmetic in the drawing tests
    // assumes unless a test passes another size.
    explicit Canvas(int w = 200, int h = 40)
        : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        p.begin(&image);
        p.setFont(baseFont());
        p.setPen(Qt::black);
    }
};

// Measures text against a 1 by 1 RGB32 image, so the resolution matches the Canvas image rather
// than the screen and expected sizes line up with what Extend measures on the painter.
QSize textSize(const QString &text, const QFont &font)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(font, &device);
    return {fm.horizontalAdvance(text), fm.height()};
}

// One-colour picture for image hooks and files, so drawn pixels can be compared exactly with the
// fill colour.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Parses markup and writes the root's content back out; the fuzz loop uses this to check that
// serialized output parses to the same text.
QString rootInner(const QString &markup)
{
    TSimpleHTML doc(markup);
    return doc.Root()->InnerHTML();
}

} // namespace

// Entities resolve only in their exact form: known named ones in the case shown, and decimal
// numeric ones the engine accepts. Hex forms, refused code points, a missing semicolon and a bare
// ampersand all stay as written, and every case still counts as parsed.
TEST(SimpleHTMLParse, EntitiesDecodeOrStayAsWritten)
{
    struct Case
    {
        const char *markup;
        QString text;
    };
    // The last case has a lone '&' followed by a real entity: the first stays and the second
    // decodes, giving two ampersands.
    const Case cases[] = {
        {"&amp;", QStringLiteral("&")},
        {"&#65;", QStringLiteral("A")},
        {"&ordf;", QString(QChar(0xAA))},
        {"&Dagger;&dagger;", QString(QChar(0x2021)) + QChar(0x2020)},
        {"x&nbsp;y", QStringLiteral("x") + QChar(0xA0) + u'y'},
        {"&#128512;", QString::fromUcs4(U"\U0001F600", 1)},
        {"&unknown;", QStringLiteral("&unknown;")},
        {"&AMP;", QStringLiteral("&AMP;")},
        {"&#0;", QStringLiteral("&#0;")},
        {"&#x41;", QStringLiteral("&#x41;")},
        {"&#;", QStringLiteral("&#;")},
        {"&#99999999;", QStringLiteral("&#99999999;")},
        {"&#55296;", QStringLiteral("&#55296;")},
        {"&amp", QStringLiteral("&amp")},
        {"a & b", QStringLiteral("a & b")},
        {"&&amp;", QStringLiteral("&&")},
    };
    for (const Case &c : cases) {
        TSimpleHTML doc(QString::fromUtf8(c.markup));
        EXPECT_TRUE(doc.Parsed()) << c.markup;
        EXPECT_EQ(doc.Root()->InnerText(), c.text) << c.markup;
    }

    // Attribute values decode entities as well, an unquoted value ends at '>', and lookup ignores
    // the case of the attribute name, so href finds HREF and TITLE finds title.
    TSimpleHTML doc(QStringLiteral("<A HREF=\"a&amp;b&#66;\" title=x&lt;>t</A>"));
    // Children(0) is the A element because the tag starts the markup.
    const TSimpleHTMLNode *a = doc.Root()->Children(0);
    EXPECT_EQ(a->Attributes(QStringLiteral("href")), QStringLiteral("a&bB"));
    EXPECT_EQ(a->Attributes(QStringLiteral("TITLE")), QStringLiteral("x<"));
}

// Parsed() reports whether the whole input was well formed, while OuterHTML shows that the tree
// built before a failure is kept. Tag names are upper-cased, attribute names keep their case,
// values are re-quoted with double quotes, comments vanish, empty elements are written
// self-closed, and open elements are closed on output.
TEST(SimpleHTMLParse, StructureAndFailuresKeepWhatWasRead)
{
    struct Case
    {
        const char *markup;
        bool parsed;
        const char *outer;
    };
    // For "<B>x</I>y" the mismatched closing tag stops the parse, so the trailing y is dropped and
    // B is written closed; for "a < b" a '<' followed by a blank fails, and only "a " is kept.
    const Case cases[] = {
        {"plain", true, "<HTML>plain</HTML>"},
        {"a<b>b</b>c", true, "<HTML>a<B>b</B>c</HTML>"},
        {"<B><I>x</I>y</B>", true, "<HTML><B><I>x</I>y</B></HTML>"},
        {"<b>x</b >", true, "<HTML><B>x</B></HTML>"},
        {"a<!-- c <B> -->b", true, "<HTML>ab</HTML>"},
        {"<IMG SRC='p.png' WIDTH = 20 alt/>t",
         true,
         "<HTML><IMG SRC=\"p.png\" WIDTH=\"20\" alt=\"\"/>t</HTML>"},
        {"<FONT COLOR=red\tSIZE=+2>x</FONT>",
         true,
         "<HTML><FONT COLOR=\"red\" SIZE=\"+2\">x</FONT></HTML>"},
        {"<font face=\"A 'b'\">x</font>", true, "<HTML><FONT face=\"A 'b'\">x</FONT></HTML>"},
        {"", true, "<HTML/>"},
        // An unquoted value runs up to a blank or '>', so this tag stays open.
        {"<IMG SRC=p/>", false, "<HTML><IMG SRC=\"p/\"/></HTML>"},
        {"<B>x</I>y", false, "<HTML><B>x</B></HTML>"},
        {"<B>x", false, "<HTML><B>x</B></HTML>"},
        {"x</B>", false, "<HTML>x</HTML>"},
        {"</HTML>", false, "<HTML/>"},
        {"<b>x</ b>", false, "<HTML><B>x</B></HTML>"},
        {"<b>x</b", false, "<HTML><B>x</B></HTML>"},
        {"a<!-- never", false, "<HTML>a</HTML>"},
        {"<B", false, "<HTML/>"},
        {"a<B x='1>b", false, "<HTML>a</HTML>"},
        {"a<B x=>b</B>", true, "<HTML>a<B x=\"\">b</B></HTML>"},
        {"a < b", false, "<HTML>a </HTML>"},
        {"<P/ >", false, "<HTML/>"},
        {"<B>x<I>y", false, "<HTML><B>x<I>y</I></B></HTML>"},
        {"&", true, "<HTML>&amp;</HTML>"},
    };
    // Both the flag and the serialized tree are checked for every case, so a change that keeps one
    // but not the other is caught.
    for (const Case &c : cases) {
        TSimpleHTML doc(QString::fromUtf8(c.markup));
        EXPECT_EQ(doc.Parsed(), c.parsed) << c.markup;
        EXPECT_EQ(doc.Root()->OuterHTML(), QString::fromUtf8(c.outer)) << c.markup;
    }
}

// The root is an element named HTML, text runs between elements are children with an empty tag
// name, and AddChild, SetAttribute and RemoveChild edit the tree that InnerHTML writes out.
TEST(SimpleHTMLParse, NodeOperations)
{
    TSimpleHTML doc(QStringLiteral("<A href=x Class=c>link</A> and <B>bold</B>"));
    TSimpleHTMLNode *root = doc.Root();
    EXPECT_EQ(root->TagName(), QStringLiteral("HTML"));
    // Three children: A, the text run " and ", and B.
    ASSERT_EQ(root->ChildCount(), 3);
    TSimpleHTMLNode *a = root->Children(0);
    EXPECT_EQ(a->Document(), &doc);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_TRUE(a->HasAttribute(QStringLiteral("HREF")));
    EXPECT_FALSE(a->HasAttribute(QStringLiteral("id")));
    EXPECT_EQ(a->Attributes(QStringLiteral("class")), QStringLiteral("c"));
    EXPECT_FALSE(a->HasChildren());
    EXPECT_EQ(a->Text(), QStringLiteral("link"));
    EXPECT_EQ(root->Children(1)->TagName(), QString());
    EXPECT_EQ(root->InnerText(), QStringLiteral("link and bold"));

    // AddChild upper-cases the tag name, and the attribute value is escaped on output, so its
    // double quote comes out as &quot;.
    TSimpleHTMLNode *img = root->AddChild(QStringLiteral("img"));
    img->SetAttribute(QStringLiteral("SRC"), QStringLiteral("a\"b"));
    EXPECT_EQ(img->TagName(), QStringLiteral("IMG"));
    EXPECT_EQ(root->InnerHTML(),
              QStringLiteral(
                  "<A href=\"x\" Class=\"c\">link</A> and <B>bold</B><IMG SRC=\"a&quot;b\"/>"));
    // Index 1 is the " and " text run; the IMG is then removed through its pointer, which leaves A
    // and B next to each other.
    root->RemoveChild(1);
    root->RemoveChild(img);
    EXPECT_EQ(root->InnerHTML(), QStringLiteral("<A href=\"x\" Class=\"c\">link</A><B>bold</B>"));
    root->RemoveAllChildren();
    EXPECT_FALSE(root->HasChildren());
}

// Feeds hostile input to every entry point and only checks that each returns; the fuzz loop also
// checks that any parsed result survives a round trip through InnerHTML.
TEST(SimpleHTMLParse, HostileMarkupNeitherCrashesNorHangs)
{
    // Deep nesting stops at the nesting bound instead of the stack.
    const QString deep = QStringLiteral("x<B>").repeated(100000);
    TSimpleHTML nested(deep);
    // 100000 nested B elements pass the nesting bound, so the parse reports failure yet keeps a
    // tree that can still be measured and drawn.
    EXPECT_FALSE(nested.Parsed());
    {
        Canvas c;
        EXPECT_GT(nested.Extend(c.p).height(), 0);
        nested.Draw(c.p, c.image.rect());
        TSimpleLinks links;
        // The nested markup has no A elements, so no links are found.
        EXPECT_EQ(nested.CollectLinks(c.p, c.image.rect(), links), 0);
    }

    // No D in the alphabet: DUR would make every draw wait.
    const QString alphabet
        = QStringLiteral("<>/=\"' \t\n&#;!-abBiIuUsSAHREFimgIMGsrcWIDTHSPACE0123+x");
    // A fixed seed gives every run the same 3000 inputs, so a failure can be reproduced.
    QRandomGenerator rng(20261211);
    Canvas c(300, 40);
    for (int round = 0; round < 3000; ++round) {
        QString s;
        // Lengths run from 0 to 119 characters.
        const int len = int(rng.bounded(120));
        for (int i = 0; i < len; ++i)
            s += alphabet.at(int(rng.bounded(alphabet.size())));
        TSimpleHTML doc(s);
        // Every image name resolves to a 3 by 3 picture, so IMG tags always have something to
        // place.
        doc.OnGetImage = [](const QString &, QImage &picture) {
            picture = solid(3, 3, Qt::red);
        };
        doc.Extend(c.p);
        doc.Draw(c.p, c.image.rect());
        TSimpleLinks links;
        doc.CollectLinks(c.p, c.image.rect(), links);
        if (doc.Parsed()) {
            // What a document writes reads back as the same document.
            const QString inner = doc.Root()->InnerHTML();
            EXPECT_EQ(rootInner(inner), inner) << s.toStdString();
        }
    }
}

// Expected sizes come from textSize with the font each tag should give, so a match shows the
// painter used that family, size and style. SIZE=+n and -n are relative to the 10-point base, a
// plain number is absolute, an unreadable value keeps the base, and the result is held at 1 point
// or more (-50 gives 1). SUP and SUB use 7 points, and BIG steps compound (10 to 13, then 16).
TEST(SimpleHTMLMeasure, TagsSetFontsAndEndWithTheirElement)
{
    struct Case
    {
        const char *markup;
        const char *family;
        int points;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"<FONT SIZE=+2>MMMMMMMMMM</FONT>", "DejaVu Sans", 12, false, false},
        {"<FONT SIZE=8>MMMMMMMMMM</FONT>", "DejaVu Sans", 8, false, false},
        {"<FONT SIZE=abc>MMMMMMMMMM</FONT>", "DejaVu Sans", 10, false, false},
        {"<FONT SIZE=-3>MMMMMMMMMM</FONT>", "DejaVu Sans", 7, false, false},
        {"<FONT SIZE=+x>MMMMMMMMMM</FONT>", "DejaVu Sans", 10, false, false},
        {"<FONT SIZE=-50>MMMMMMMMMM</FONT>", "DejaVu Sans", 1, false, false},
        {"<SUP>MMMMMMMMMM</SUP>", "DejaVu Sans", 7, false, false},
        {"<SUB>MMMMMMMMMM</SUB>", "DejaVu Sans", 7, false, false},
        {"<BIG>MMMMMMMMMM</BIG>", "DejaVu Sans", 13, false, false},
        {"<SMALL>MMMMMMMMMM</SMALL>", "DejaVu Sans", 8, false, false},
        {"<BIG><BIG>MMMMMMMMMM</BIG></BIG>", "DejaVu Sans", 16, false, false},
        {"<FONT FACE=\"Liberation Mono\">MMMMMMMMMM</FONT>", "Liberation Mono", 10, false, false},
        {"<B>MMMMMMMMMM</B>", "DejaVu Sans", 10, true, false},
        {"<STRONG>MMMMMMMMMM</STRONG>", "DejaVu Sans", 10, true, false},
        {"<I>MMMMMMMMMM</I>", "DejaVu Sans", 10, false, true},
        {"<B>MMMMMMMMMM</I>", "DejaVu Sans", 10, true, false},
    };
    // A fresh Canvas for each case keeps a font left by an earlier case out of the measurement.
    for (const Case &c : cases) {
        QFont expected(QString::fromLatin1(c.family));
        expected.setPointSize(c.points);
        expected.setBold(c.bold);
        expected.setItalic(c.italic);
        Canvas canvas;
        TSimpleHTML doc(QString::fromUtf8(c.markup));
        EXPECT_EQ(doc.Extend(canvas.p), textSize(QStringLiteral("MMMMMMMMMM"), expected))
            << c.markup;
    }

    // A B element closed by an I closing tag: the parse fails there and the
    // text inside is still bold.
    TSimpleHTML broken(QStringLiteral("<B>MMMMMMMMMM</I>"));
    EXPECT_FALSE(broken.Parsed());

    // The effect ends with the element; the painter comes back unchanged.
    Canvas canvas;
    QFont bold = baseFont();
    bold.setBold(true);
    TSimpleHTML mixed(QStringLiteral("<B>MMMM</B>iiii"));
    // The width is the sum of a bold run and a plain run, which only holds if the bold font is
    // dropped when the B element ends.
    EXPECT_EQ(mixed.Extend(canvas.p).width(),
              textSize(QStringLiteral("MMMM"), bold).width()
                  + textSize(QStringLiteral("iiii"), baseFont()).width());
    // Saved to check that DIR=rtl inside the markup does not change the painter's own direction.
    const Qt::LayoutDirection direction = canvas.p.layoutDirection();
    // Every element here is left unclosed, so the painter state has to come back even for elements
    // that end only with the document.
    TSimpleHTML all(QStringLiteral(
        "<B DIR=rtl><FONT COLOR=red BGCOLOR=blue SIZE=30 FACE=x><SUP><U><S>x</S></U></SUP>"));
    // Both Draw and Extend run before the checks, so each of them must restore font, pen, brush
    // and direction.
    all.Draw(canvas.p, canvas.image.rect());
    all.Extend(canvas.p);
    EXPECT_EQ(canvas.p.font(), baseFont());
    EXPECT_EQ(canvas.p.pen().color(), QColor(Qt::black));
    EXPECT_EQ(canvas.p.brush().style(), Qt::NoBrush);
    EXPECT_EQ(canvas.p.layoutDirection(), direction);

    // One line: line breaks and tabs take the room of blanks.
    TSimpleHTML lines(QStringLiteral("a\r\nb\tc"));
    // "\r\n" takes the room of two blanks and the tab of one, giving "a  b c".
    EXPECT_EQ(lines.Extend(canvas.p), textSize(QStringLiteral("a  b c"), baseFont()));

    // A base font given in pixels counts in points at the device's resolution.
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(24);
    // The pixel-sized base font replaces the point font on the painter for this last check.
    canvas.p.setFont(pixels);
    // Point size of the 24-pixel base at the image's logical DPI; at 96 DPI this is 24 * 72 / 96 =
    // 18 points, so SIZE=+2 should give 20 points.
    const int base = int(std::lround(24 * 72.0 / canvas.image.logicalDpiY()));
    QFont plusTwo(QStringLiteral("DejaVu Sans"));
    plusTwo.setPointSize(base + 2);
    TSimpleHTML relative(QStringLiteral("<FONT SIZE=+2>MMMMMMMMMM</FONT>"));
    EXPECT_EQ(relative.Extend(canvas.p), textSize(QStringLiteral("MMMMMMMMMM"), plusTwo));
}

// HTMLStringToColor accepts #RGB and #RRGGBB hex and colour names, ignores case and trims
// surrounding blanks. On failure it returns false and leaves the passed colour untouched, which is
// why each case starts from green.
TEST(SimpleHTMLColor, ValuesAndNames)
{
    struct Case
    {
        const char *value;
        bool read;
        QRgb rgb;
    };
    const Case cases[] = {
        {"#F00", true, 0xFF0000},
        {"#FF0000", true, 0xFF0000},
        {"red", true, 0xFF0000},
        {"RED", true, 0xFF0000},
        {" Red ", true, 0xFF0000},
        {"#0a0b0c", true, 0x0A0B0C},
        {"#abc", true, 0xAABBCC},
        {"navy", true, 0x000080},
        {"MoneyGreen", true, 0xC0DCC0},
        {"#GG0000", false, 0},
        {"#12345", false, 0},
        {"#+1234", false, 0},
        {"#", false, 0},
        {"", false, 0},
        {"clred", false, 0},
        {"0xFF0000", false, 0},
        {"reddish", false, 0},
    };
    for (const Case &c : cases) {
        QColor color(Qt::green);
        EXPECT_EQ(HTMLStringToColor(QString::fromLatin1(c.value), color), c.read) << c.value;
        EXPECT_EQ(color, c.read ? QColor::fromRgb(c.rgb) : QColor(Qt::green)) << c.value;
    }
    // System colour names map to the application palette, so btnface follows the palette's Button
    // role.
    QColor face;
    ASSERT_TRUE(HTMLStringToColor(QStringLiteral("btnface"), face));
    EXPECT_EQ(face, QGuiApplication::palette().color(QPalette::Button));
}

// Draws three copies of one glyph in each spelling of red and counts pure red pixels; more than 20
// means the glyphs were painted in the requested colour.
TEST(SimpleHTMLDraw, TextColourAndBackground)
{
    for (const char *value : {"#F00", "#FF0000", "red"}) {
        Canvas c;
        TSimpleHTML doc(QStringLiteral("<FONT COLOR=%1>&#9608;&#9608;&#9608;</FONT>")
                            .arg(QString::fromLatin1(value)));
        doc.Draw(c.p, c.image.rect());
        // Ending the painter releases the image before its pixels are read.
        c.p.end();
        int red = 0;
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                red += c.image.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_GT(red, 20) << value;
    }

    Canvas c;
    TSimpleHTML doc(QStringLiteral("<FONT BGCOLOR=#00F>&nbsp;&nbsp;&nbsp;</FONT>"));
    const QSize s = doc.Extend(c.p);
    doc.Draw(c.p, c.image.rect());
    c.p.end();
    // The document is drawn centred vertically in the rect; with the 40-pixel canvas and, say, a
    // 17-pixel line, top is (40 - 17) / 2 = 11.
    const int top = (c.image.height() - s.height()) / 2;
    // Inside the measured box the background is blue; just past its right edge the canvas is still
    // white, so the background covers only the text run.
    EXPECT_EQ(c.image.pixel(1, top + 1), qRgb(0, 0, 255));
    EXPECT_EQ(c.image.pixel(s.width() + 1, top + 1), qRgb(255, 255, 255));
}

// Extend takes a picture's size from WIDTH and HEIGHT when given, else from the picture, and adds
// HSPACE on both sides and VSPACE above and below. The first case is 20 + 2 * 3 = 26 wide, and the
// third is 50 + 2 * 2 by 40 + 2 * 1 = 54 by 42. A missing picture or an unreadable WIDTH gives
// zero width, and sizes are held in range (-5 to 0, a huge height to 10000).
TEST(SimpleHTMLImages, SizesAndOneLookupPerName)
{
    struct Case
    {
        const char *markup;
        QSize size;
    };
    const Case cases[] = {
        {"<IMG SRC=p WIDTH=20 HEIGHT=10 HSPACE=3 />", {26, 10}},
        {"<IMG SRC=p />", {50, 40}},
        {"<IMG SRC=p HSPACE=2 VSPACE=1 />", {54, 42}},
        {"<IMG SRC=p WIDTH=x />", {0, 40}},
        {"<IMG SRC=missing />", {0, 0}},
        {"<IMG WIDTH=20 HEIGHT=10 HSPACE=3 /><IMG SRC=p />", {76, 40}},
        {"<IMG SRC=p WIDTH=-5 HEIGHT=99999999 />", {0, 10000}},
    };
    for (const Case &c : cases) {
        TSimpleHTML doc(QString::fromLatin1(c.markup));
        // Only the name p resolves; any other name leaves the picture null.
        doc.OnGetImage = [](const QString &name, QImage &picture) {
            if (name == QLatin1String("p"))
                picture = solid(50, 40, Qt::red);
        };
        Canvas canvas;
        EXPECT_EQ(doc.Extend(canvas.p), c.size) << c.markup;
    }

    // Records every hook call to show that each distinct name is fetched once across repeated
    // Extend and Draw calls. Names are compared case-sensitively, so p and P are separate lookups,
    // and a name that gives no picture is also asked only once.
    QStringList asked;
    TSimpleHTML doc(QStringLiteral("<IMG SRC=p /><IMG SRC=p /><IMG SRC=P /><IMG SRC=none />"));
    doc.OnGetImage = [&](const QString &name, QImage &picture) {
        asked << name;
        if (name != QLatin1String("none"))
            picture = solid(5, 5, Qt::red);
    };
    Canvas canvas;
    doc.Extend(canvas.p);
    doc.Draw(canvas.p, canvas.image.rect());
    doc.Extend(canvas.p);
    // Sorting removes any dependence on the order of the lookups.
    asked.sort();
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("P"), QStringLiteral("none"), QStringLiteral("p")}));
}

// Without an OnGetImage hook, SRC is read as a file path: a valid PNG gives the IMG the picture's
// size, while a file that is not a picture or a directory path gives an empty size.
TEST(SimpleHTMLImages, WithoutAHookFilesAreLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(solid(7, 5, Qt::blue).save(png));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile in this scope is closed at its end, before the file is read.
        f.write("not a picture");
    }
    Canvas canvas;
    EXPECT_EQ(TSimpleHTML(QStringLiteral("<IMG SRC=\"%1\"/>").arg(png)).Extend(canvas.p),
              QSize(7, 5));
    EXPECT_EQ(TSimpleHTML(QStringLiteral("<IMG SRC=\"%1\"/>").arg(broken)).Extend(canvas.p),
              QSize(0, 0));
    EXPECT_EQ(TSimpleHTML(QStringLiteral("<IMG SRC=\"%1\"/>").arg(dir.path())).Extend(canvas.p),
              QSize(0, 0));
}

// Checks single pixels on a 100 by 40 canvas to pin down where pictures land. HSPACE offsets from
// the leading edge, SUP lifts a picture to the top and SUB lowers it to the bottom, and right to
// left, whether set on the painter or by DIR, mirrors the order.
TEST(SimpleHTMLDraw, PicturePlacement)
{
    struct Probe
    {
        QPoint at;
        QRgb rgb;
    };
    struct Case
    {
        const char *markup;
        bool rtl;
        std::vector<Probe> probes;
    };
    // In the first case the picture starts after the 3-pixel HSPACE at x 3 and is centred at (40 -
    // 10) / 2 = 15, so it covers x 3 to 12 and y 15 to 24. In the second case the next picture
    // starts at 3 + 10 + 3 = 16.
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // The pictures are 5 by 5 and stretched to 10 by 10 in a 100 by 40 box.
    const Case cases[] = {
        {"<IMG SRC=p WIDTH=10 HEIGHT=10 HSPACE=3 />",
         false,
         {{{2, 15}, white}, {{3, 15}, red}, {{12, 24}, red}, {{13, 24}, white}, {{5, 14}, white}}},
        {"<IMG SRC=p WIDTH=10 HEIGHT=10 HSPACE=3 /><IMG SRC=q WIDTH=10 HEIGHT=10 />",
         false,
         {{{15, 20}, white}, {{16, 20}, blue}, {{25, 20}, blue}, {{26, 20}, white}}},
        {"<SUP><IMG SRC=p WIDTH=10 HEIGHT=10 VSPACE=2 /></SUP>",
         false,
         {{{0, 1}, white}, {{0, 2}, red}, {{9, 11}, red}, {{9, 12}, white}}},
        {"<SUB><IMG SRC=p WIDTH=10 HEIGHT=10 VSPACE=2 /></SUB>",
         false,
         {{{0, 27}, white}, {{0, 28}, red}, {{0, 37}, red}, {{0, 38}, white}}},
        {"<IMG SRC=p WIDTH=10 HEIGHT=10 HSPACE=3 />",
         true,
         {{{86, 20}, white}, {{87, 20}, red}, {{96, 20}, red}, {{97, 20}, white}}},
        {"<SPAN DIR=rtl><IMG SRC=p WIDTH=10 HEIGHT=10 /><IMG SRC=q WIDTH=10 HEIGHT=10 /></SPAN>",
         false,
         {{{0, 20}, blue}, {{9, 20}, blue}, {{10, 20}, red}, {{19, 20}, red}, {{20, 20}, white}}},
    };
    for (const Case &c : cases) {
        Canvas canvas(100, 40);
        // Only the painter's direction differs between the left-to-right and right-to-left
        // versions of the first case.
        canvas.p.setLayoutDirection(c.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        TSimpleHTML doc(QString::fromLatin1(c.markup));
        doc.OnGetImage = [](const QString &name, QImage &picture) {
            picture = solid(5, 5, name == QLatin1String("p") ? Qt::red : Qt::blue);
        };
        doc.Draw(canvas.p, canvas.image.rect());
        canvas.p.end();
        for (const Probe &probe : c.probes)
            EXPECT_EQ(canvas.image.pixel(probe.at), probe.rgb)
                << c.markup << " at " << probe.at.x() << "," << probe.at.y();
    }
}

// CollectLinks returns how many links it appended and records, for each A with an HREF, the
// rectangle its content occupies inside the given rect; IndexOfLinkAt maps a point to a link index
// or -1.
TEST(SimpleHTMLLinks, RegionsAndHitTest)
{
    const QString markup = QStringLiteral("<A HREF=\"one\"><IMG WIDTH=20 HEIGHT=10 /></A>"
                                          "<IMG WIDTH=15 HEIGHT=10 />"
                                          "<A HREF=\"two\"><IMG WIDTH=20 HEIGHT=10 /></A>");
    {
        Canvas c(300, 40);
        TSimpleHTML doc(markup);
        TSimpleLinks links;
        // Content is 20 + 15 + 20 = 55 wide and 10 high, placed at the rect's left edge x 5 and
        // centred at (30 - 10) / 2 = 10, so link one starts at x 5 and link two at 5 + 20 + 15 =
        // 40.
        EXPECT_EQ(doc.CollectLinks(c.p, QRect(5, 0, 200, 30), links), 2);
        ASSERT_EQ(links.Count(), 2);
        EXPECT_EQ(links.Links(0), QStringLiteral("one"));
        EXPECT_EQ(links.Rects(0), QRect(5, 10, 20, 10));
        EXPECT_EQ(links.Links(1), QStringLiteral("two"));
        EXPECT_EQ(links.Rects(1), QRect(40, 10, 20, 10));
        EXPECT_EQ(links.IndexOfLinkAt(10, 15), 0);
        // x 30 falls on the unlinked 15-pixel picture between the two links.
        EXPECT_EQ(links.IndexOfLinkAt(30, 15), -1);
        EXPECT_EQ(links.IndexOfLinkAt(45, 15), 1);
        // y 25 lies below the row, which covers y 10 to 19.
        EXPECT_EQ(links.IndexOfLinkAt(45, 25), -1);
        // Collecting again appends.
        EXPECT_EQ(doc.CollectLinks(c.p, QRect(5, 0, 200, 30), links), 2);
        EXPECT_EQ(links.Count(), 4);
        links.Clear();
        EXPECT_EQ(links.IndexOfLinkAt(10, 15), -1);
    }
    {
        // Right to left the links lie where the drawing puts them.
        Canvas c(300, 40);
        c.p.setLayoutDirection(Qt::RightToLeft);
        TSimpleHTML doc(markup);
        TSimpleLinks links;
        EXPECT_EQ(doc.CollectLinks(c.p, QRect(5, 0, 200, 30), links), 2);
        // Mirrored inside the rect, which spans x 5 to 204: link one ends at the right edge 205
        // and so starts at 185, and link two starts 20 + 15 pixels further left, at 150.
        EXPECT_EQ(links.Rects(0), QRect(185, 10, 20, 10));
        EXPECT_EQ(links.Rects(1), QRect(150, 10, 20, 10));
    }
    {
        Canvas c(300, 40);
        // An A nested in an A counts only through the outer link, and an A without HREF adds
        // nothing, so one link results; inside SUP the link rises to the top of the rect.
        TSimpleHTML doc(QStringLiteral("<SUP><A HREF=a><IMG WIDTH=20 HEIGHT=10 />"
                                       "<A HREF=inner>x</A></A></SUP><A>no href</A>"));
        TSimpleLinks links;
        EXPECT_EQ(doc.CollectLinks(c.p, QRect(0, 0, 200, 30), links), 1);
        EXPECT_EQ(links.Rects(0).top(), 0);
        // A link can also be a region of several rects: hits test the region itself, so the gap
        // between the squares misses, while Rects gives the bounding rectangle.
        TSimpleLinks regions;
        QRegion region(QRect(0, 0, 5, 5));
        region += QRect(10, 10, 5, 5);
        regions.Add(QStringLiteral("r"), region);
        EXPECT_EQ(regions.IndexOfLinkAt(7, 7), -1);
        EXPECT_EQ(regions.IndexOfLinkAt(12, 12), 0);
        EXPECT_EQ(regions.Rects(0), QRect(0, 0, 15, 15));
    }
}

// DUR makes Draw process pending events, so a zero-delay timer fires during Draw but not during
// Extend or CollectLinks.
TEST(SimpleHTMLDraw, DurWaitsWhileEventsRunButMeasuringDoesNot)
{
    Canvas c;
    TSimpleHTML doc(QStringLiteral("a<DUR>b</DUR>"));
    bool ran = false;
    // Queued on the application object, so it runs only when events are processed.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { ran = true; });
    doc.Extend(c.p);
    TSimpleLinks links;
    doc.CollectLinks(c.p, c.image.rect(), links);
    EXPECT_FALSE(ran);
    doc.Draw(c.p, c.image.rect());
    EXPECT_TRUE(ran);
}
