/*
 * Parses a small subset of HTML into a tree of nodes owned by the document's root element, then
 * walks that tree with a QPainter to measure it, draw it on a single line, or collect the
 * rectangles of its links. Parse builds the tree and records in FParsed whether every element was
 * closed without error. Image caches pictures, which come from the OnGetImage hook or from files.
 * Each public walk creates a Walk, which applies an element's tag effects to the painter inside a
 * TCanvasRecall scope; the scope restores the painter and the text flags when that element ends,
 * so effects reach only its descendants. Draw and CollectLinks lay out from the rectangle's left
 * or right edge according to the painter's layout direction.
 */
#include "SimpleHTML.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Bounds that keep hostile markup from exhausting the stack, the memory or
// the patience of the thread that draws.
constexpr int kMaxDepth = 200;
// At most 10 DUR waits of 500 ms each are made per walk, so one draw stalls for no more than about
// five seconds.
constexpr int kMaxDurWaitsPerDraw = 10;
constexpr int kDurWaitMs = 500;
// Caps the WIDTH, HEIGHT, HSPACE and VSPACE values and the natural size of a picture.
constexpr int kMaxPictureSide = 10000;
// Every point size the tags set is clamped into 1..500.
constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 500;
// Widths are summed in qint64 and clamped to plus or minus 16777216 before narrowing to int, so
// long runs of text cannot overflow the position arithmetic.
constexpr qint64 kMaxExtent = 1 << 24;

// One named entity and the single code point it decodes to; HTMLEntityText matches the name
// case-sensitively.
struct Entity
{
    const char *name;
    char32_t code;
};

const Entity kEntities[] = {
    {"nbsp", 160},   {"copy", 169},    {"reg", 174},     {"trade", 8482},  {"sup1", 185},
    {"sup2", 178},   {"sup3", 179},    {"quot", 34},     {"amp", 38},      {"lt", 60},
    {"gt", 62},      {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},
    {"ldquo", 8220}, {"rdquo", 8221},  {"bull", 8226},   {"dagger", 8224}, {"Dagger", 8225},
    {"prime", 8242}, {"Prime", 8243},  {"lsaquo", 8249}, {"rsaquo", 8250}, {"tilde", 732},
    {"circ", 710},   {"spades", 9824}, {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},
    {"loz", 9674},   {"larr", 8592},   {"rarr", 8594},   {"uarr", 8593},   {"darr", 8595},
    {"harr", 8596},  {"not", 172},     {"frac14", 188},  {"frac12", 189},  {"frac34", 190},
    {"plusmn", 177}, {"laquo", 171},   {"raquo", 187},   {"deg", 176},     {"ordf", 170},
    {"ordm", 186},   {"iexcl", 161},   {"iquest", 191},  {"euro", 8364},   {"cent", 162},
    {"pound", 163},  {"yen", 165},     {"curren", 164},  {"sect", 167},    {"para", 182},
    {"macr", 175},   {"middot", 183},  {"micro", 181},   {"times", 215},   {"divide", 247},
};

// ASCII digits only; QChar::isDigit would also accept digits from other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// ASCII letters and digits only; tag, attribute and entity names are limited to these characters.
bool isAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Decodes the entity that starts with the ampersand at s[i]; returns the
// index after its semicolon, or -1 when it is not one (it then stays as text).
int decodeEntity(const QString &s, int i, QString &out)
{
    // The numeric form takes decimal digits only. "&#65;" yields U+0041 and returns the index just
    // after the semicolon.
    const int n = int(s.size());
    int j = i + 1;
    if (j < n && s[j] == u'#') {
        const int start = ++j;
        // Seven digits reach past the last code point; more cannot be one.
        while (j < n && isDigit(s[j]) && j - start < 8)
            ++j;
        if (j == start || j >= n || s[j] != u';')
            return -1;
        const uint code = s.mid(start, j - start).toUInt();
        // Zero, values past the Unicode range and surrogate halves are rejected, so the whole
        // sequence stays literal text.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        return j + 1;
    }
    const int start = j;
    // Named entities may be at most 16 characters long and must end in a semicolon; "&amp" without
    // one stays as text.
    while (j < n && isAlnum(s[j]) && j - start < 16)
        ++j;
    if (j == start || j >= n || s[j] != u';')
        return -1;
    // An unknown name returns an empty string, which is treated as "not an entity".
    const QString text = HTMLEntityText(s.mid(start, j - start));
    if (text.isEmpty())
        return -1;
    out += text;
    return j + 1;
}

// Used for attribute values; an ampersand that does not start a valid entity is copied unchanged.
QString decodeEntities(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size();) {
        if (s[i] == u'&') {
            const int next = decodeEntity(s, i, out);
            if (next >= 0) {
                i = next;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The inverse of entity decoding, used for serialization. Quotes are escaped only in attributes,
// because OuterHTML wraps values in double quotes.
QString escapeText(const QString &s, bool attribute)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (attribute && c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// Text is drawn on one line: control characters (line breaks, tabs) would
// otherwise show as boxes or break the line.
QString lineText(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return out;
}

int clampExtent(qint64 v)
{
    return int(std::clamp<qint64>(v, -kMaxExtent, kMaxExtent));
}

// Empty or unparsable values give 0, and negatives clamp to 0; " 20000 " gives 10000.
int pictureNumber(const QString &value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok ? std::clamp(v, 0, kMaxPictureSide) : 0;
}

// A font set in pixels has no point size (pointSizeF is not positive), so pixels are converted
// through the device's vertical DPI, or 96 without a device. For example, 16 px at 96 dpi gives 12
// pt.
int fontPoints(const QFont &font, const QPaintDevice *device)
{
    if (font.pointSizeF() > 0)
        return int(std::lround(font.pointSizeF()));
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    return int(std::lround(font.pixelSize() * 72.0 / dpi));
}

// Takes a long so that a relative SIZE can be added to the current size before clamping.
void setFontPoints(QPainter &p, long points)
{
    QFont f = p.font();
    f.setPointSize(int(std::clamp<long>(points, kMinPoints, kMaxPoints)));
    p.setFont(f);
}

// Rounds to the nearest point: 12 pt at 70 percent is 8.4, which becomes 8 pt.
void scaleFont(QPainter &p, int percent)
{
    const int points = fontPoints(p.font(), p.device());
    setFontPoints(p, std::lround(points * percent / 100.0));
}

// Node tag names are stored in upper case, so the tag argument must be upper case as well.
bool isTag(const TSimpleHTMLNode &node, const char *tag)
{
    return node.TagName() == QLatin1String(tag);
}

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

// Keys carry a "cl" prefix; HTMLStringToColor prepends "cl" to the lowercased value, so "Red"
// matches "clred".
const NamedColor kNamedColors[] = {
    {"clblack", 0x000000},      {"clmaroon", 0x800000},  {"clgreen", 0x008000},
    {"clolive", 0x808000},      {"clnavy", 0x000080},    {"clpurple", 0x800080},
    {"clteal", 0x008080},       {"clgray", 0x808080},    {"clsilver", 0xC0C0C0},
    {"clred", 0xFF0000},        {"cllime", 0x00FF00},    {"clyellow", 0xFFFF00},
    {"clblue", 0x0000FF},       {"clfuchsia", 0xFF00FF}, {"claqua", 0x00FFFF},
    {"clltgray", 0xC0C0C0},     {"cldkgray", 0x808080},  {"clwhite", 0xFFFFFF},
    {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xA6CAF0}, {"clcream", 0xFFFBF0},
    {"clmedgray", 0xA0A0A4},
};

struct SystemColor
{
    const char *name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour names map onto the palette the application runs with.
const SystemColor kSystemColors[] = {
    {"clscrollbar", QPalette::Active, QPalette::Button},
    {"clbackground", QPalette::Active, QPalette::Window},
    {"clactivecaption", QPalette::Active, QPalette::Highlight},
    {"clinactivecaption", QPalette::Active, QPalette::Mid},
    {"clmenu", QPalette::Active, QPalette::Window},
    {"clwindow", QPalette::Active, QPalette::Base},
    {"clwindowframe", QPalette::Active, QPalette::Shadow},
    {"clmenutext", QPalette::Active, QPalette::WindowText},
    {"clwindowtext", QPalette::Active, QPalette::Text},
    {"clcaptiontext", QPalette::Active, QPalette::HighlightedText},
    {"clactiveborder", QPalette::Active, QPalette::Window},
    {"clinactiveborder", QPalette::Active, QPalette::Window},
    {"clappworkspace", QPalette::Active, QPalette::Dark},
    {"clhighlight", QPalette::Active, QPalette::Highlight},
    {"clhighlighttext", QPalette::Active, QPalette::HighlightedText},
    {"clbtnface", QPalette::Active, QPalette::Button},
    {"clbtnshadow", QPalette::Active, QPalette::Dark},
    {"clgraytext", QPalette::Disabled, QPalette::Text},
    {"clbtntext", QPalette::Active, QPalette::ButtonText},
    {"clinactivecaptiontext", QPalette::Active, QPalette::WindowText},
    {"clbtnhighlight", QPalette::Active, QPalette::Light},
    {"cl3ddkshadow", QPalette::Active, QPalette::Shadow},
    {"cl3dlight", QPalette::Active, QPalette::Midlight},
    {"clinfotext", QPalette::Active, QPalette::ToolTipText},
    {"clinfobk", QPalette::Active, QPalette::ToolTipBase},
    {"clhotlight", QPalette::Active, QPalette::Link},
    {"clgradientactivecaption", QPalette::Active, QPalette::Highlight},
    {"clgradientinactivecaption", QPalette::Active, QPalette::Mid},
    {"clmenuhighlight", QPalette::Active, QPalette::Highlight},
    {"clmenubar", QPalette::Active, QPalette::Window},
};

// toUInt rejects letters that are not hex digits; the loop then rejects the sign or prefix
// characters it would accept. rgb is written only on success.
bool readHex(QStringView digits, QRgb &rgb)
{
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    for (const QChar c : digits) {
        if (!isAlnum(c)) // toUInt accepts a sign or "0x"; a colour does not
            return false;
    }
    rgb = v;
    return true;
}

} // namespace

// Linear, case-sensitive scan; an unknown name yields an empty string.
QString HTMLEntityText(const QString &name)
{
    for (const Entity &e : kEntities) {
        if (name == QLatin1String(e.name))
            return QString::fromUcs4(&e.code, 1);
    }
    return QString();
}

// On every failure, color is left untouched and false is returned.
bool HTMLStringToColor(const QString &value, QColor &color)
{
    const QString v = value.trimmed();
    if (v.startsWith(u'#')) {
        const QStringView digits = QStringView(v).mid(1);
        QRgb rgb = 0;
        // Only the three-digit and six-digit hex forms are accepted.
        if ((digits.size() != 6 && digits.size() != 3) || !readHex(digits, rgb))
            return false;
        if (digits.size() == 3) {
            // Each nibble is multiplied by 17 to double it: "#F80" gives r=255, g=136, b=0, the
            // same as "#FF8800".
            const uint r = (rgb >> 8) & 0xF, g = (rgb >> 4) & 0xF, b = rgb & 0xF;
            rgb = (r * 17) << 16 | (g * 17) << 8 | b * 17;
        }
        color = QColor::fromRgb(rgb);
        return true;
    }
    if (v.isEmpty())
        return false;
    const QString name = QLatin1String("cl") + v.toLower();
    for (const NamedColor &c : kNamedColors) {
        if (name == QLatin1String(c.name)) {
            color = QColor::fromRgb(c.rgb);
            return true;
        }
    }
    // System names are checked only after the fixed named colours.
    for (const SystemColor &c : kSystemColors) {
        if (name == QLatin1String(c.name)) {
            // The application palette is used only when a GUI application exists; otherwise a
            // default QPalette supplies the colour.
            const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                         ? QGuiApplication::palette()
                                         : QPalette();
            color = palette.color(c.group, c.role);
            return true;
        }
    }
    return false;
}

// --- TSimpleHTMLNode ---

TSimpleHTMLNode::TSimpleHTMLNode(TSimpleHTML *document, const QString &tagName)
    : FDocument(document)
    , FTagName(tagName.toUpper())
{}

// Each popped node has its children moved into pending before it is destroyed at the end of the
// iteration. Every destructor therefore runs with empty FChildren, and the stack depth stays
// constant however deep the tree is.
TSimpleHTMLNode::~TSimpleHTMLNode()
{
    // Deep trees must not recurse in the destructors; unlink children first.
    std::vector<std::unique_ptr<TSimpleHTMLNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<TSimpleHTMLNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->FChildren)
            pending.push_back(std::move(child));
        node->FChildren.clear();
    }
}

// Names are compared case-insensitively. Parse may store duplicate names; only the first one is
// ever seen here and in Attributes.
bool TSimpleHTMLNode::HasAttribute(const QString &name) const
{
    for (const auto &a : FAttributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Returns an empty string both for a missing attribute and for one without a value; HasAttribute
// tells the two apart.
QString TSimpleHTMLNode::Attributes(const QString &name) const
{
    for (const auto &a : FAttributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    }
    return QString();
}

// Replaces the value of the first case-insensitive match and keeps that entry's original spelling;
// otherwise appends a new entry.
void TSimpleHTMLNode::SetAttribute(const QString &name, const QString &value)
{
    for (auto &a : FAttributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    }
    FAttributes.append({name, value});
}

// The child shares this node's document and points back to it as parent. The returned pointer is
// owned by FChildren and stays valid until the child is removed.
TSimpleHTMLNode *TSimpleHTMLNode::AddChild(const QString &tagName, const QString &text)
{
    auto child = std::make_unique<TSimpleHTMLNode>(FDocument, tagName);
    child->FParent = this;
    child->FText = text;
    FChildren.push_back(std::move(child));
    return FChildren.back().get();
}

// Out-of-range indexes are ignored. The removed child and its subtree are destroyed.
void TSimpleHTMLNode::RemoveChild(int index)
{
    if (index >= 0 && index < ChildCount())
        FChildren.erase(FChildren.begin() + index);
}

// Matches by pointer identity; a pointer that is not a direct child is ignored.
void TSimpleHTMLNode::RemoveChild(TSimpleHTMLNode *child)
{
    const auto it = std::find_if(
        FChildren.begin(), FChildren.end(), [child](const auto &c) { return c.get() == child; });
    if (it != FChildren.end())
        FChildren.erase(it);
}

void TSimpleHTMLNode::RemoveAllChildren()
{
    FChildren.clear();
}

// A node's own text comes before its children's. Parse stores text that follows children as a
// separate text child, so document order is kept.
QString TSimpleHTMLNode::InnerText() const
{
    QString s = FText;
    for (const auto &c : FChildren)
        s += c->InnerText();
    return s;
}

QString TSimpleHTMLNode::InnerHTML() const
{
    QString s = escapeText(FText, false);
    for (const auto &c : FChildren)
        s += c->OuterHTML();
    return s;
}

// A text node, which has an empty tag name, serializes as escaped text alone. Tags come out in
// upper case and childless, textless elements in self-closing form, such as "<BR/>".
QString TSimpleHTMLNode::OuterHTML() const
{
    if (FTagName.isEmpty())
        return InnerHTML();
    QString s = u'<' + FTagName;
    for (const auto &a : FAttributes)
        s += u' ' + a.first + QLatin1String("=\"") + escapeText(a.second, true) + u'"';
    if (FText.isEmpty() && FChildren.empty())
        return s + QLatin1String("/>");
    return s + u'>' + InnerHTML() + QLatin1String("</") + FTagName + u'>';
}

// --- TCanvasRecall ---

TCanvasRecall::TCanvasRecall(QPainter &canvas, TTextFlags *flags)
    : FCanvas(canvas)
    , FFlags(flags)
    , FFont(canvas.font())
    , FPen(canvas.pen())
    , FBrush(canvas.brush())
    , FCopyMode(canvas.compositionMode())
    , FDirection(canvas.layoutDirection())
    , FSavedFlags(flags ? *flags : TTextFlags())
{}

// Restores every property captured in the constructor, including the text flags when a pointer was
// given, so effects applied inside the scope end with it.
TCanvasRecall::~TCanvasRecall()
{
    FCanvas.setFont(FFont);
    FCanvas.setPen(FPen);
    FCanvas.setBrush(FBrush);
    if (FCanvas.isActive())
        FCanvas.setCompositionMode(FCopyMode);
    FCanvas.setLayoutDirection(FDirection);
    if (FFlags)
        *FFlags = FSavedFlags;
}

// --- TSimpleLinks ---

void TSimpleLinks::Add(const QString &link, const QRect &rect)
{
    // The rectangle is stored as a region, so both overloads are tested the same way in
    // IndexOfLinkAt.
    FItems.append({link, QRegion(rect)});
}

void TSimpleLinks::Add(const QString &link, const QRegion &region)
{
    FItems.append({link, region});
}

void TSimpleLinks::Clear()
{
    FItems.clear();
}

// Scans in insertion order, so where link regions overlap the earliest one added wins; returns -1
// when no region contains the point.
int TSimpleLinks::IndexOfLinkAt(int X, int Y) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i).second.contains(QPoint(X, Y)))
            return i;
    }
    return -1;
}

// --- TSimpleHTML ---

// One measuring, drawing or link walk over the tree; holds the text flags and
// the budget of DUR waits of the walk.
struct TSimpleHTML::Walk
{
    TSimpleHTML &doc;
    QPainter &p;
    QRect rect;
    // True only for Draw; DUR waits happen only when it is set.
    bool drawing = false;
    TTextFlags flags;
    // Counted per Walk, so each draw starts with a fresh budget.
    int durWaits = 0;

    bool rtl() const { return p.layoutDirection() == Qt::RightToLeft; }

    // On the application's thread, a nested event loop keeps events flowing for 500 ms; on other
    // threads the thread simply sleeps.
    void durWait()
    {
        if (durWaits >= kMaxDurWaitsPerDraw)
            return;
        ++durWaits;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            QEventLoop loop;
            QTimer::singleShot(kDurWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(kDurWaitMs);
        }
    }

    // Text nodes carry no effects. Each effect changes the painter state in place, so effects
    // accumulate down the tree until the enclosing TCanvasRecall restores the state.
    void apply(const TSimpleHTMLNode &node)
    {
        if (node.TagName().isEmpty())
            return;
        // A DIR value other than RTL or LTR leaves the inherited direction unchanged.
        if (node.HasAttribute(QStringLiteral("DIR"))) {
            const QString dir = node.Attributes(QStringLiteral("DIR")).trimmed();
            if (dir.compare(QLatin1String("RTL"), Qt::CaseInsensitive) == 0)
                p.setLayoutDirection(Qt::RightToLeft);
            else if (dir.compare(QLatin1String("LTR"), Qt::CaseInsensitive) == 0)
                p.setLayoutDirection(Qt::LeftToRight);
        }
        if (isTag(node, "FONT")) {
            applyFont(node);
        } else if (isTag(node, "B") || isTag(node, "STRONG")) {
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
        } else if (isTag(node, "I")) {
            QFont f = p.font();
            f.setItalic(true);
            p.setFont(f);
        } else if (isTag(node, "U")) {
            QFont f = p.font();
            f.setUnderline(true);
            p.setFont(f);
        } else if (isTag(node, "S") || isTag(node, "STRIKE")) {
            QFont f = p.font();
            f.setStrikeOut(true);
            p.setFont(f);
        } else if (isTag(node, "SUP")) {
            // Superscript and subscript exclude each other; the innermost SUP or SUB decides the
            // placement.
            scaleFont(p, 70);
            flags.Superscript = true;
            flags.Subscript = false;
        } else if (isTag(node, "SUB")) {
            scaleFont(p, 70);
            flags.Subscript = true;
            flags.Superscript = false;
        } else if (isTag(node, "SMALL")) {
            scaleFont(p, 75);
        } else if (isTag(node, "BIG")) {
            scaleFont(p, 125);
        } else if (isTag(node, "DUR") && drawing) {
            durWait();
        }
    }

    // FACE, SIZE, COLOR and BGCOLOR are each optional and independent. A value that cannot be used
    // leaves that property as inherited.
    void applyFont(const TSimpleHTMLNode &node)
    {
        if (node.HasAttribute(QStringLiteral("FACE"))) {
            const QString face = node.Attributes(QStringLiteral("FACE")).trimmed();
            if (!face.isEmpty()) {
                QFont f = p.font();
                f.setFamily(face);
                p.setFont(f);
            }
        }
        if (node.HasAttribute(QStringLiteral("SIZE"))) {
            const QString size = node.Attributes(QStringLiteral("SIZE")).trimmed();
            bool ok = false;
            const int n = size.toInt(&ok);
            const int points = fontPoints(p.font(), p.device());
            // A leading sign makes the size relative: at 12 pt, SIZE="+2" gives 14 pt, and a bare
            // "-" (which toInt rejects) adds 0. Otherwise the number is taken as points, so
            // SIZE="7" gives 7 pt.
            if (size.startsWith(u'+') || size.startsWith(u'-'))
                setFontPoints(p, long(points) + (ok ? n : 0));
            else if (ok)
                setFontPoints(p, n);
        }
        QColor c = p.pen().color();
        // A missing COLOR yields an empty string, which HTMLStringToColor rejects, so the pen
        // keeps its colour.
        if (HTMLStringToColor(node.Attributes(QStringLiteral("COLOR")), c)) {
            QPen pen = p.pen();
            pen.setColor(c);
            p.setPen(pen);
        }
        c = p.brush().color();
        // The brush set here is what draw uses to fill the box behind text.
        if (HTMLStringToColor(node.Attributes(QStringLiteral("BGCOLOR")), c))
            p.setBrush(QBrush(c));
    }

    // Where a box of height h lies in the rectangle, after the text flags.
    int placeTop(int h) const
    {
        // With rect top 0 and height 20, a box 14 high is placed at top 0 for superscript, at 6
        // for subscript and at 3 otherwise.
        if (flags.Superscript)
            return rect.top();
        if (flags.Subscript)
            return rect.top() + rect.height() - h;
        return rect.top() + (rect.height() - h) / 2;
    }

    // WIDTH and HEIGHT override the natural size one at a time; a missing or unloadable picture
    // has natural size 0. The picture is fetched, and so cached, whenever SRC is present.
    QSize imageSize(const TSimpleHTMLNode &node, QImage *picture)
    {
        QImage pic;
        if (node.HasAttribute(QStringLiteral("SRC")))
            pic = doc.Image(node.Attributes(QStringLiteral("SRC")));
        const int w = node.HasAttribute(QStringLiteral("WIDTH"))
                          ? pictureNumber(node.Attributes(QStringLiteral("WIDTH")))
                          : std::min(pic.width(), kMaxPictureSide);
        const int h = node.HasAttribute(QStringLiteral("HEIGHT"))
                          ? pictureNumber(node.Attributes(QStringLiteral("HEIGHT")))
                          : std::min(pic.height(), kMaxPictureSide);
        if (picture)
            *picture = pic;
        return {w, h};
    }

    // Size of the element with its own effects already applied.
    QSize content(const TSimpleHTMLNode &node, int depth)
    {
        // Children are laid side by side: widths add and the height is the largest. Children of
        // 30x12 and 20x16 give 50x16.
        if (node.HasChildren()) {
            qint64 w = 0;
            int h = 0;
            for (int i = 0; i < node.ChildCount(); ++i) {
                const QSize s = extent(*node.Children(i), depth + 1);
                w += s.width();
                h = std::max(h, s.height());
            }
            return {clampExtent(w), h};
        }
        if (isTag(node, "IMG")) {
            const QSize s = imageSize(node, nullptr);
            const int hs = pictureNumber(node.Attributes(QStringLiteral("HSPACE")));
            const int vs = pictureNumber(node.Attributes(QStringLiteral("VSPACE")));
            // Spacing is added on both sides, matching the advance that draw returns for an image.
            return {s.width() + 2 * hs, s.height() + 2 * vs};
        }
        if (node.Text().isEmpty())
            return {0, 0};
        const QFontMetrics fm = p.fontMetrics();
        // Text is measured on a single line, with the font the element's own tags set.
        return {clampExtent(fm.horizontalAdvance(lineText(node.Text()))), fm.height()};
    }

    // Effects are applied inside a recall scope so they do not leak to the element's siblings.
    // Elements beyond the depth limit count as empty.
    QSize extent(const TSimpleHTMLNode &node, int depth)
    {
        if (depth > kMaxDepth)
            return {0, 0};
        TCanvasRecall recall(p, &flags);
        apply(node);
        return content(node, depth);
    }

    // Draws the element starting at pos in the parent's direction; returns
    // how far the position advances.
    int draw(const TSimpleHTMLNode &node, int pos, bool parentRtl, int depth)
    {
        if (depth > kMaxDepth)
            return 0;
        TCanvasRecall recall(p, &flags);
        apply(node);
        const bool r = rtl();
        int start = pos;
        // Example: a left-to-right parent at pos 100 with a right-to-left child 40 wide starts the
        // child at 140; the child draws leftward back to 100 and still returns 40.
        if (r != parentRtl) {
            // A change of direction lays the element out from its far edge.
            const int w = content(node, depth).width();
            start = parentRtl ? pos - w : pos + w;
        }
        if (node.HasChildren()) {
            qint64 cur = start;
            for (int i = 0; i < node.ChildCount(); ++i) {
                const int a = draw(*node.Children(i), clampExtent(cur), r, depth + 1);
                cur += r ? -a : a;
            }
            // The advance is returned as a positive width whatever the direction.
            return clampExtent(r ? start - cur : cur - start);
        }
        if (isTag(node, "IMG")) {
            QImage pic;
            const QSize s = imageSize(node, &pic);
            const int hs = pictureNumber(node.Attributes(QStringLiteral("HSPACE")));
            const int vs = pictureNumber(node.Attributes(QStringLiteral("VSPACE")));
            // In right-to-left layout the picture sits to the left of start, after the horizontal
            // spacing.
            const int x = r ? start - hs - s.width() : start + hs;
            int y = rect.top() + (rect.height() - s.height()) / 2;
            if (flags.Superscript)
                y = rect.top() + vs;
            else if (flags.Subscript)
                y = rect.top() + rect.height() - vs - s.height();
            // A null picture or an empty size draws nothing, but the element still takes up its
            // width.
            if (!pic.isNull() && !s.isEmpty())
                p.drawImage(QRect(x, y, s.width(), s.height()), pic);
            return s.width() + 2 * hs;
        }
        if (node.Text().isEmpty())
            return 0;
        const QString text = lineText(node.Text());
        const QFontMetrics fm = p.fontMetrics();
        const int w = clampExtent(fm.horizontalAdvance(text));
        const int x = r ? start - w : start;
        const int top = placeTop(fm.height());
        // Fills the background only when a brush is set, for example by BGCOLOR or by the brush
        // the caller's painter already had.
        if (p.brush().style() != Qt::NoBrush)
            p.fillRect(QRect(x, top, w, fm.height()), p.brush());
        // The baseline lies one ascent below the box top chosen by placeTop.
        p.drawText(QPoint(x, top + fm.ascent()), text);
        return w;
    }

    // Follows the same layout arithmetic as draw, so the link rectangles line up with the drawn
    // text.
    int links(const TSimpleHTMLNode &node,
              int pos,
              bool parentRtl,
              TSimpleLinks &list,
              int &added,
              int depth)
    {
        if (depth > kMaxDepth)
            return 0;
        TCanvasRecall recall(p, &flags);
        apply(node);
        const bool r = rtl();
        int start = pos;
        if (r != parentRtl) {
            const int w = content(node, depth).width();
            start = parentRtl ? pos - w : pos + w;
        }
        // A link covers the whole content of its element and is not descended into, so links
        // nested inside it are never collected.
        if (isTag(node, "A") && node.HasAttribute(QStringLiteral("HREF"))) {
            const QSize s = content(node, depth);
            const int x = r ? start - s.width() : start;
            list.Add(node.Attributes(QStringLiteral("HREF")),
                     QRect(x, placeTop(s.height()), s.width(), s.height()));
            ++added;
            return s.width();
        }
        if (node.HasChildren()) {
            qint64 cur = start;
            for (int i = 0; i < node.ChildCount(); ++i) {
                const int a = links(*node.Children(i), clampExtent(cur), r, list, added, depth + 1);
                cur += r ? -a : a;
            }
            return clampExtent(r ? start - cur : cur - start);
        }
        // A leaf advances by its measured width, which matches draw for both text and images.
        return content(node, depth).width();
    }
};

// Every parsed element hangs below an HTML root created here; FParsed reports whether the text
// parsed cleanly.
TSimpleHTML::TSimpleHTML(const QString &text)
    : FRoot(std::make_unique<TSimpleHTMLNode>(this, QStringLiteral("HTML")))
{
    Parse(text);
}

TSimpleHTML::~TSimpleHTML() = default;

// Single pass. On the first error, parsing stops and the nodes built so far remain in the tree.
void TSimpleHTML::Parse(const QString &text)
{
    TSimpleHTMLNode *cur = FRoot.get();
    int depth = 0;
    QString pending;
    bool failed = false;
    const int n = int(text.size());

    // Text before an opening tag, or before a closing tag of an element that
    // already has children, becomes a text node; otherwise the element's own.
    const auto flushAsNode = [&] {
        if (!pending.isEmpty())
            cur->AddChild(QString(), pending);
        pending.clear();
    };
    const auto flushAsOwn = [&] {
        if (pending.isEmpty())
            return;
        if (cur->HasChildren())
            cur->AddChild(QString(), pending);
        else
            cur->FText += pending;
        pending.clear();
    };

    int i = 0;
    while (i < n && !failed) {
        const QChar c = text[i];
        // Entities in text are decoded straight into pending text; one that is not valid leaves
        // its ampersand as a literal.
        if (c == u'&') {
            const int next = decodeEntity(text, i, pending);
            if (next < 0) {
                pending += c;
                ++i;
            } else {
                i = next;
            }
            continue;
        }
        if (c != u'<') {
            pending += c;
            ++i;
            continue;
        }
        // Comments are dropped. An unterminated comment fails the parse.
        if (QStringView(text).mid(i, 4) == QLatin1String("<!--")) {
            const int end = int(text.indexOf(QLatin1String("-->"), i + 4));
            if (end < 0) {
                failed = true;
                break;
            }
            i = end + 3;
            continue;
        }
        // Closing tags are never implied. The name must match the current element
        // case-insensitively, so "<b>x</i>" fails. The root cannot be closed.
        if (i + 1 < n && text[i + 1] == u'/') {
            flushAsOwn();
            int j = i + 2;
            const int start = j;
            while (j < n && isAlnum(text[j]))
                ++j;
            const QString name = text.mid(start, j - start).toUpper();
            while (j < n && isBlank(text[j]))
                ++j;
            if (j >= n || text[j] != u'>' || name != cur->FTagName || !cur->FParent) {
                failed = true;
                break;
            }
            cur = cur->FParent;
            --depth;
            i = j + 1;
            continue;
        }

        // Text before an opening tag becomes a separate text node ahead of the new element.
        flushAsNode();
        int j = i + 1;
        const int start = j;
        while (j < n && isAlnum(text[j]))
            ++j;
        // Nesting past the depth limit fails the whole parse rather than cutting the tree short.
        if (j == start || depth + 1 > kMaxDepth) {
            failed = true;
            break;
        }
        const QString tag = text.mid(start, j - start);
        QList<std::pair<QString, QString>> attributes;
        bool empty = false;
        bool closed = false;
        while (!failed) {
            while (j < n && isBlank(text[j]))
                ++j;
            if (j >= n) {
                failed = true;
                break;
            }
            if (text[j] == u'>') {
                ++j;
                closed = true;
                break;
            }
            if (text[j] == u'/') {
                if (j + 1 < n && text[j + 1] == u'>') {
                    j += 2;
                    empty = true;
                    closed = true;
                } else {
                    failed = true;
                }
                break;
            }
            const int nameStart = j;
            while (j < n && isAlnum(text[j]))
                ++j;
            if (j == nameStart) {
                failed = true;
                break;
            }
            const QString name = text.mid(nameStart, j - nameStart);
            int k = j;
            while (k < n && isBlank(text[k]))
                ++k;
            // A quoted value ends at the next matching quote and may contain '>'. An unquoted
            // value runs to a blank or '>', so in <img src=x/> the slash belongs to the value and
            // the element stays open.
            if (k < n && text[k] == u'=') {
                ++k;
                while (k < n && isBlank(text[k]))
                    ++k;
                if (k >= n) {
                    failed = true;
                    break;
                }
                QString value;
                const QChar quote = text[k];
                if (quote == u'\'' || quote == u'"') {
                    const int end = int(text.indexOf(quote, k + 1));
                    if (end < 0) {
                        failed = true;
                        break;
                    }
                    value = text.mid(k + 1, end - k - 1);
                    j = end + 1;
                } else {
                    const int valueStart = k;
                    while (k < n && !isBlank(text[k]) && text[k] != u'>')
                        ++k;
                    value = text.mid(valueStart, k - valueStart);
                    j = k;
                }
                attributes.append({name, decodeEntities(value)});
            } else {
                // An attribute without '=' stores an empty value, yet HasAttribute still reports
                // it.
                attributes.append({name, QString()});
            }
        }
        if (failed || !closed)
            break;
        TSimpleHTMLNode *node = cur->AddChild(tag);
        node->FAttributes = std::move(attributes);
        // A self-closing element is added but does not become the current element.
        if (!empty) {
            cur = node;
            ++depth;
        }
        i = j;
    }
    flushAsOwn();
    // Leftover open elements also count as a failure.
    FParsed = !failed && cur == FRoot.get();
}

// Results are cached by name, including failures, so each name is looked up only once for the life
// of the document.
QImage TSimpleHTML::Image(const QString &name)
{
    const auto it = FImages.constFind(name);
    if (it != FImages.constEnd())
        return *it;
    // Entered before the hook runs, so a name is asked for once even when
    // the hook finds nothing.
    QImage &picture = FImages[name];
    if (OnGetImage) {
        OnGetImage(name, picture);
    } else if (!name.isEmpty() && QFileInfo(name).isFile()) {
        if (!picture.load(name))
            picture = QImage();
    }
    return picture;
}

// Measures the whole tree without a target rectangle; DUR waits are skipped because drawing stays
// false.
QSize TSimpleHTML::Extend(QPainter &canvas)
{
    Walk walk{*this, canvas, QRect()};
    return walk.extent(*FRoot, 0);
}

void TSimpleHTML::Draw(QPainter &canvas, const QRect &rect)
{
    Walk walk{*this, canvas, rect, true};
    const bool rtl = walk.rtl();
    // In right-to-left layout, drawing starts at the edge one past rect.right().
    walk.draw(*FRoot, rtl ? rect.left() + rect.width() : rect.left(), rtl, 0);
}

// Appends to links without clearing them first, and returns how many entries this call added.
int TSimpleHTML::CollectLinks(QPainter &canvas, const QRect &rect, TSimpleLinks &links)
{
    Walk walk{*this, canvas, rect};
    const bool rtl = walk.rtl();
    int added = 0;
    walk.links(*FRoot, rtl ? rect.left() + rect.width() : rect.left(), rtl, links, added, 0);
    return added;
}
