// The preview view: whole documents replaced in one step, nothing run,
// nothing fetched, nowhere else to go.
#include <QTcpServer>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <csignal>

#include "preview/render_preview.h"
#include "window/text_codec.h"
#include "window_fixture.h"

namespace bbcolour::desktop {
namespace {

class PreviewTest : public WindowTest {
protected:
    // Replaces the document and waits until it has loaded.
    void Show(const QByteArray& html) {
        ASSERT_TRUE(WaitFor([&] { return view()->LoadedCount() >= 1; }, 90000)) << "the blank page";
        const int loaded = view()->LoadedCount();
        view()->ReplaceDocument(html.toStdString());
        ASSERT_TRUE(WaitFor([&] { return view()->LoadedCount() > loaded; }, 90000));
    }
    PreviewView* view() const { return window_->Browser(); }

    // Preview HTML of `characters` spans, CJK and Latin mixed, coloured
    // after `seed`: the page serialises it back unchanged.
    static QString Spans(int characters, unsigned seed) {
        QString html;
        for (int i = 0; i < characters; ++i) {
            const unsigned colour = (static_cast<unsigned>(i) * 2654435761u + seed) & 0xFFFFFF;
            const QChar unit = i % 2 ? QChar(u'a' + (i + seed) % 26) : QChar(char16_t(0x4E00 + (i * 37 + seed) % 0x5000));
            html += "<span style=\"color:#" + QString::number(colour, 16).rightJustified(6, '0').toUpper() + " \">" +
                    unit + "</span>";
        }
        return html;
    }
    // Written in two pieces.
    static constexpr int kLarge = 20000;
};

TEST_F(PreviewTest, StartsBlankAtNormalZoom) {
    EXPECT_TRUE(WaitFor([&] { return view()->LoadedCount() >= 1; }));
    EXPECT_EQ(view()->Engine()->url(), QUrl("about:blank"));
    EXPECT_EQ(view()->Engine()->zoomFactor(), 1.0);
}

TEST_F(PreviewTest, DocumentIsReadAsGb18030) {
    Show("<span style=\"color:#2923BE \">\xD6\xD0\x94\x39\xFC\x36</span>");
    EXPECT_EQ(DocumentBody(view()), QString::fromUtf8("<span style=\"color:#2923BE \">中😀</span>"));
}

TEST_F(PreviewTest, NewerDocumentSupersedesOnesNotYetWritten) {
    ASSERT_TRUE(WaitFor([&] { return view()->LoadedCount() >= 1; }));
    const int loaded = view()->LoadedCount();
    view()->ReplaceDocument("<span>first</span>");
    view()->ReplaceDocument("<span>second</span>");
    view()->ReplaceDocument("<span>third</span>");
    EXPECT_TRUE(WaitFor([&] { return DocumentBody(view()) == "<span>third</span>"; }));
    EXPECT_LT(view()->LoadedCount(), loaded + 3) << "the second at least was never written";
    EXPECT_LE(view()->Engine()->history()->count(), 1) << "no history piles up";
}

TEST_F(PreviewTest, LargeDocumentArrivesWholeAndUnchangedThroughItsPieces) {
    const QString html = Spans(kLarge, 1);
    const Text bytes = UnicodeToText(html);
    ASSERT_EQ(DocumentWriteScripts(bytes, 1).size(), 2) << "the first screen, then the rest";
    Show(QByteArray::fromStdString(bytes));
    EXPECT_TRUE(DocumentBody(view()) == html) << "the pieces together are the document, nothing more";
}

TEST_F(PreviewTest, StalePiecesNeverLandInANewerDocument) {
    const QString older = Spans(kLarge, 1), newer = Spans(kLarge, 2);
    ASSERT_TRUE(WaitFor([&] { return view()->LoadedCount() >= 1; }, 90000));
    // The newer document comes while the older one is being written.
    view()->ReplaceDocument(UnicodeToText(older));
    ASSERT_TRUE(WaitFor([&] { return DocumentBody(view()).startsWith(older.left(200)); }, 90000));
    view()->ReplaceDocument(UnicodeToText(newer));
    ASSERT_TRUE(WaitFor([&] { return !view()->Busy(); }, 90000));
    EXPECT_TRUE(DocumentBody(view()) == newer) << "the newer document whole, and nothing of the older one";
    // A piece of an older document that arrives after the newer one was
    // opened writes nothing.
    const QStringList stale = DocumentWriteScripts(UnicodeToText(older), 1);  // the older one's own
    bool ran = false;
    view()->Engine()->page()->runJavaScript(stale[1], QWebEngineScript::ApplicationWorld, [&](const QVariant&) { ran = true; });
    ASSERT_TRUE(WaitFor([&] { return ran; }));
    EXPECT_TRUE(DocumentBody(view()) == newer);
}

TEST_F(PreviewTest, LargeDocumentsReplaceEachOtherNeverShowingBlank) {
    // Each over a million characters of script: the next is written into a
    // freshly loaded page.
    const QString first = Spans(30000, 4), second = Spans(30000, 5);
    Show(QByteArray::fromStdString(UnicodeToText(first)));
    ASSERT_TRUE(DocumentBody(view()) == first);
    // What the control shows, looked at all the while: never one colour.
    int looks = 0, blank = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QImage shown = view()->grab().toImage();
        ++looks;
        const QRgb corner = shown.pixel(0, 0);
        bool uniform = true;
        for (int y = 0; y < shown.height() && uniform; y += 2)
            for (int x = 0; x < shown.width() && uniform; x += 2) uniform = shown.pixel(x, y) == corner;
        blank += uniform;
    });
    look.start(5);
    view()->ReplaceDocument(UnicodeToText(second));
    ASSERT_TRUE(WaitFor([&] { return !view()->Busy() && DocumentBody(view()) == second; }, 90000));
    look.stop();
    EXPECT_GT(looks, 3);
    EXPECT_EQ(blank, 0) << "of " << looks << " looks at the view";
    // Nothing is left above the page: what shows next is the page itself.
    for (QWidget* child : view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(child == view()->Engine() || !child->isVisible());
    // Small documents after them, the first into a fresh page again, are
    // written as before.
    Show("<span>one</span>");
    Show("<span>two</span>");
    EXPECT_EQ(DocumentBody(view()), "<span>two</span>");
}

TEST_F(PreviewTest, RendererThatDiesIsReplacedAndTheNewestDocumentWrittenAgainWhole) {
    const QString html = Spans(kLarge, 3);
    ASSERT_TRUE(WaitFor([&] { return view()->LoadedCount() >= 1; }, 90000));
    const qint64 renderer = view()->Engine()->page()->renderProcessPid();
    view()->ReplaceDocument(UnicodeToText(html));
    ASSERT_TRUE(WaitFor([&] { return DocumentBody(view()).startsWith(html.left(200)); }, 90000));
    ASSERT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    EXPECT_TRUE(WaitFor([&] { return view()->Engine()->page()->renderProcessPid() != renderer; }, 90000));
    EXPECT_TRUE(WaitFor([&] { return !view()->Busy() && DocumentBody(view()) == html; }, 90000));
    view()->ReplaceDocument("<span>after</span>");
    EXPECT_TRUE(WaitFor([&] { return DocumentBody(view()) == "<span>after</span>"; }, 90000));
}

TEST_F(PreviewTest, TextThatMeansSomethingToScriptsArrivesUnchanged) {
    // Quotes, backslashes, line terminators and NUL inside the written text;
    // the HTML parser itself folds CR LF into LF and drops NUL.
    const char html[] = "<p>\"'\\n\\\r\n\xA1\xAD\x81\x36\xA6\x35\x81\x36\xA6\x36</script>x\0y`${z}`</p>";
    Show(QByteArray(html, sizeof html - 1));
    EXPECT_EQ(DocumentBody(view()), QString::fromUtf8("<p>\"'\\n\\\n\u2026\u2028\u2029xy`${z}`</p>"));
}

TEST_F(PreviewTest, DocumentsOverTwoMegabytesShow) {
    QByteArray html;
    for (int i = 0; i < 2200; ++i) html += "<span style=\"color:#2923BE \">" + QByteArray("abcd").repeated(250) + "</span>";
    html += "<span>end</span>";
    ASSERT_GT(html.size(), 2 << 20);
    Show(html);
    EXPECT_TRUE(DocumentBody(view()).endsWith("<span>end</span>"));
}

TEST_F(PreviewTest, RunsNoScriptFetchesNothingAndStaysPut) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    Show("<title>before</title><script>document.title = 'ran'</script>"
         "<img src=\"" + remote + "/image.png\"><link rel=\"stylesheet\" href=\"" + remote + "/style.css\">");
    // The script would have renamed the document through the title element.
    EXPECT_TRUE(DocumentHtml(view()).contains("<title>before</title>")) << DocumentHtml(view()).toStdString();
    const QUrl document = view()->Engine()->url();
    view()->Engine()->load(QUrl(QString::fromLatin1(remote + "/elsewhere")));
    Show("<span>after</span>");  // a barrier: everything asked for before has been decided
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(server.waitForNewConnection(0));
    EXPECT_EQ(view()->Engine()->url().scheme(), document.scheme());
}

TEST_F(PreviewTest, WithoutADocumentTheCodeBoxStillChanges) {
    PreviewDocument document;
    EXPECT_FALSE(GetPreviewDocument(window_->CodeBox(), document));
    EXPECT_TRUE(document.view.isNull());
    EXPECT_TRUE(GetPreviewDocument(view(), document));
}

TEST(PreviewStartTest, EngineAttachesAfterTheFirstPaintAndNoChangeIsLost) {
    RandomGenerator generator;
    MainWindow window(generator, nullptr);
    BindHandlers(window);
    window.RaiseCreated();
    QTest::keyClicks(window.InputBox(), "]<");  // typed before the window is shown
    EXPECT_EQ(window.Browser()->Engine(), nullptr) << "nothing of the web engine before the first paint";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(WaitFor([&] { return window.Browser()->Engine() != nullptr; }));
    const QString expected = "<span style=\"color:#84E16C \">]</span><span style=\"color:#D6AE52 \">&lt;</span>";
    EXPECT_TRUE(WaitFor([&] { return DocumentBody(window.Browser()) == expected; }, 60000))
        << DocumentHtml(window.Browser()).toStdString();
}

}  // namespace
}  // namespace bbcolour::desktop
