// The ticker's HTML layer: any text parsed, measured, its links collected
// and drawn on an image under the offscreen platform. A fragment that parses
// must write out as markup that parses to the same tree.

#include "fuzzcommon.h"

#include "SimpleHTML.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// DUR elements wait half a second each while drawing; a fuzz run cannot.
bool hasDur(const TSimpleHTMLNode &node)
{
    if (node.TagName() == QLatin1String("DUR"))
        return true;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (hasDur(*node.Children(i)))
            return true;
    return false;
}

} // namespace

// Fontconfig (not instrumented) keeps the patterns of the font families the
// markup names; Qt never frees them.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives for the whole run.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input = qvfuzz::bytes(data, size);
    TSimpleHTML doc(QString::fromUtf8(input.data(), qsizetype(input.size())));
    // Pictures come from the owner, never from files named by the markup.
    doc.OnGetImage = [](const QString &name, QImage &picture) {
        if (name.startsWith(u'p')) {
            picture = QImage(6, 4, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::red);
        }
    };

    QImage canvas(320, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QRect rect(0, 0, 320, 40);
    doc.Extend(painter);
    TSimpleLinks links;
    doc.CollectLinks(painter, rect, links);
    if (!hasDur(*doc.Root()))
        doc.Draw(painter, rect);

    if (doc.Parsed()) {
        const QString html = doc.Root()->InnerHTML();
        TSimpleHTML again(html);
        if (!again.Parsed() || again.Root()->InnerHTML() != html)
            qvfuzz::fail("written markup does not parse back the same",
                         (html + u'\n' + again.Root()->InnerHTML()).toStdString());
    }
    return 0;
}
