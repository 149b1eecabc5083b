#pragma once

// A minimal HTML layer: parses a short fragment of inline markup into a tree,
// measures and draws it on a painter as one line of text and pictures, and
// lists the regions of its links for hit-testing. The ticker renders its HTML
// items with it.
//
// A document has no lock of its own; one thread at a time uses it.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSimpleHTML;

// Placement flags of text that the painter itself does not carry; the
// reading direction travels as the painter's layout direction.
struct TTextFlags
{
    bool Superscript = false;
    bool Subscript = false;
};

// Reads a colour value: "#RRGGBB", "#RGB" or a name that with "cl" in front
// is one of the toolkit's named colours (case-insensitive). False, and the
// colour unchanged, when the value cannot be read.
bool HTMLStringToColor(const QString &value, QColor &color);

// The character of a named entity (case-sensitive name without '&' and ';');
// empty when the name is not known.
QString HTMLEntityText(const QString &name);

class TSimpleHTMLNode
{
public:
    TSimpleHTMLNode(TSimpleHTML *document, const QString &tagName);
    ~TSimpleHTMLNode();
    TSimpleHTMLNode(const TSimpleHTMLNode &) = delete;
    TSimpleHTMLNode &operator=(const TSimpleHTMLNode &) = delete;

    // Upper case; empty for a text node.
    QString TagName() const { return FTagName; }
    QString Text() const { return FText; }
    void SetText(const QString &text) { FText = text; }
    TSimpleHTMLNode *Parent() const { return FParent; }
    TSimpleHTML *Document() const { return FDocument; }

    bool HasAttribute(const QString &name) const;
    // The value of the attribute (names compared without regard to case);
    // empty when there is none.
    QString Attributes(const QString &name) const;
    void SetAttribute(const QString &name, const QString &value);
    int AttributeCount() const { return int(FAttributes.size()); }
    QString AttributeName(int index) const { return FAttributes.at(index).first; }
    QString AttributeValue(int index) const { return FAttributes.at(index).second; }

    int ChildCount() const { return int(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    TSimpleHTMLNode *Children(int index) const { return FChildren.at(size_t(index)).get(); }
    // Appends a new child element (empty tag name: a text node) and returns it.
    TSimpleHTMLNode *AddChild(const QString &tagName, const QString &text = QString());
    void RemoveChild(int index);
    void RemoveChild(TSimpleHTMLNode *child);
    void RemoveAllChildren();

    QString InnerText() const;
    QString InnerHTML() const;
    QString OuterHTML() const;

private:
    friend class TSimpleHTML;
    TSimpleHTML *FDocument; // borrowed: the document owns the tree
    TSimpleHTMLNode *FParent = nullptr;
    QString FTagName;
    QString FText;
    QList<std::pair<QString, QString>> FAttributes;
    std::vector<std::unique_ptr<TSimpleHTMLNode>> FChildren;
};

// Stores a painter's font, pen, brush, composition mode and text flags on
// creation and puts them back on destruction, so a tag's effect ends with its
// element.
class TCanvasRecall
{
public:
    explicit TCanvasRecall(QPainter &canvas, TTextFlags *flags = nullptr);
    ~TCanvasRecall();
    TCanvasRecall(const TCanvasRecall &) = delete;
    TCanvasRecall &operator=(const TCanvasRecall &) = delete;

private:
    QPainter &FCanvas;
    TTextFlags *FFlags;
    QFont FFont;
    QPen FPen;
    QBrush FBrush;
    QPainter::CompositionMode FCopyMode;
    Qt::LayoutDirection FDirection;
    TTextFlags FSavedFlags;
};

class TSimpleLinks
{
public:
    void Add(const QString &link, const QRect &rect);
    void Add(const QString &link, const QRegion &region);
    void Clear();
    int Count() const { return int(FItems.size()); }
    QString Links(int index) const { return FItems.at(index).first; }
    QRegion Regions(int index) const { return FItems.at(index).second; }
    QRect Rects(int index) const { return FItems.at(index).second.boundingRect(); }
    // The first link whose region holds the point, or -1.
    int IndexOfLinkAt(int X, int Y) const;

private:
    QList<std::pair<QString, QRegion>> FItems;
};

class TSimpleHTML
{
public:
    // The owner's picture for an image name; leaving it null means none.
    using TGetImageEvent = std::function<void(const QString &name, QImage &picture)>;

    explicit TSimpleHTML(const QString &text);
    ~TSimpleHTML();
    TSimpleHTML(const TSimpleHTML &) = delete;
    TSimpleHTML &operator=(const TSimpleHTML &) = delete;

    TSimpleHTMLNode *Root() const { return FRoot.get(); }
    // False when the markup was malformed; what was read before is kept.
    bool Parsed() const { return FParsed; }

    // The painter's font is the base font, its pen colour the text colour,
    // its brush the background behind text and its layout direction the
    // reading direction.
    QSize Extend(QPainter &canvas);
    // May wait on DUR elements; on the application's thread it keeps
    // processing events meanwhile, so the caller must keep the document alive.
    void Draw(QPainter &canvas, const QRect &rect);
    // Appends the links with their regions in the coordinates of rect;
    // returns how many were added.
    int CollectLinks(QPainter &canvas, const QRect &rect, TSimpleLinks &links);

    TGetImageEvent OnGetImage;

    // The picture of an image name, looked up once per document.
    QImage Image(const QString &name);

private:
    struct Walk;
    void Parse(const QString &text);

    std::unique_ptr<TSimpleHTMLNode> FRoot;
    bool FParsed = false;
    QMap<QString, QImage> FImages;
};
