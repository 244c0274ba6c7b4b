#include "lessons/MText.h"
#include "core/Markup.h"
#include "lessons/TextLesson.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QHash>
#include <QPixmap>
#include <QTextDocument>

namespace {

// Loads pictures of the lesson's "data" folder and nothing else. Overriding the document's
// own loadResource keeps the toolkit's fallback (reading the named file itself when the
// browser answers nothing) out of reach. The browser asks at every paint: each picture is
// read and checked once per lesson and kept, ready to draw. One missing so far is asked for
// again, since the course's pictures arrive while the lesson is open.
class Document : public QTextDocument {
public:
    explicit Document(MText* text) : QTextDocument(text), text(text) {}
    void Forget() { pictures.clear(); }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        const QString source = name.toString(QUrl::FullyEncoded);
        auto found = pictures.constFind(source);
        if (found != pictures.constEnd())
            return QVariant(*found);
        const QImage image = Markup::LessonImage(source, text->data);
        if (image.isNull())
            return {};
        return QVariant(*pictures.insert(source, QPixmap::fromImage(image)));
    }

private:
    MText* const text;
    QHash<QString, QPixmap> pictures;
};

}  // namespace

MText::MText(QWidget* parent) : QTextBrowser(parent)
{
    setDocument(new Document(this));
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setContextMenuPolicy(Qt::ActionsContextMenu);   // no actions: no menu
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Links are never followed inside the browser: a relative one would load a file.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            scrollToAnchor(url.fragment());
        else
            Markup::Open(url.toString());
    });
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties p = scroller->scrollerProperties();
    p.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                      QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    p.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                      QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(p);
    document()->setDefaultStyleSheet(QString::fromLatin1(TextLesson::StyleSheet));
    document()->setDocumentMargin(20);
    hide();
}

void MText::Show(const QString& lessonName, const QString& lessonBody, const QString& folder)
{
    name = lessonName;
    body = lessonBody;
    data = folder;
    static_cast<Document*>(document())->Forget();
    Load(TextLesson::Html(name, body, data));
    show();
    resizeEvent(nullptr);
}

bool MText::Refresh()
{
    if (shown.isEmpty())
        return false;
    const QString html = TextLesson::Html(name, body, data);
    if (html == shown)
        return false;
    const int place = verticalScrollBar()->value();
    Load(html);
    resizeEvent(nullptr);
    verticalScrollBar()->setValue(place);
    return true;
}

void MText::Load(const QString& html)
{
    images.clear();
    shown = html;
    setHtml(html);
    images = TextLesson::Shape(*document());
}

void MText::resizeEvent(QResizeEvent* e)
{
    TextLesson::Fit(*document(), images, width(), data);
    if (e)
        QTextBrowser::resizeEvent(e);
}
