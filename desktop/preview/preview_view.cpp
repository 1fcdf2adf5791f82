#include "preview/preview_view.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <utility>

#include "bbcolour/charset.h"

namespace bbcolour::desktop {

namespace {

// Blocks every request the page makes: the view loads nothing from the
// network or the file system. Written documents need no requests at all.
class BlockAllRequests : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { info.block(true); }
};

// A page that goes nowhere but its blank start page.
class PreviewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return isMainFrame && type == NavigationTypeTyped && url == QUrl("about:blank");
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// Documents written into one page, in characters of script, before the
// next is written into a freshly loaded blank page instead, and before the
// page's script heap is collected in the next pause of typing this long.
// The pause is longer than the renderer's own tidying after a large
// document, so the collection never delays a preview.
constexpr qsizetype kFreshPageAfter = 1 << 20, kCollectAfter = 1 << 20;
constexpr int kCollectPauseMs = 1500;
constexpr int kFirstScreenWaitMs = 150;  // at most, for the first screen's frame
// How often the fresh page is looked at while a held frame waits for the
// first screen: its first frame may be the blank page's.
constexpr int kCoverCheckMs = 8;

void AppendFlags(const char* variable, const QByteArray& flags) {
    QByteArray value = qgetenv(variable);
    if (!value.isEmpty()) value += ' ';
    qputenv(variable, value + flags);
}

}  // namespace

// The last frame the web view showed, held above it while a fresh blank
// page loads and the next document's first screen is written, as a
// browser holds the old page's paint until the new one has something to
// show. Clicks and the wheel go through to the view below.
class PreviewView::FrameCover : public QWidget {
public:
    explicit FrameCover(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void Hold(QPixmap frame) {
        frame_ = std::move(frame);
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }
    void Drop() {
        hide();
        frame_ = QPixmap();
    }
    // Whether `view` shows more than one colour: a page with text on it,
    // not the blank page it had before.
    static bool ShowsSomething(QWidget* view) {
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.isNull()) return false;
        const QRgb first = shown.pixel(0, 0);
        for (int y = 0; y < shown.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if (line[x] != first) return true;
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, frame_); }

private:
    QPixmap frame_;
};

void PrepareWebEngine() {
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    // gc lets the program collect the page's script heap; the page's own
    // scripts never run, so only the program's world can call it.
    AppendFlags("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --js-flags=--expose-gc");
}

namespace {

// Appends `text` to `script` as the inside of a JavaScript string literal:
// quote, backslash and the line terminators escaped; NUL too, so the text
// cannot end the script early anywhere.
void AppendQuoted(std::u16string& script, std::u16string_view text) {
    for (const char16_t c : text) {
        switch (c) {
            case u'"': script += u"\\\""; break;
            case u'\\': script += u"\\\\"; break;
            case u'\n': script += u"\\n"; break;
            case u'\r': script += u"\\r"; break;
            case 0x2028: script += u"\\u2028"; break;
            case 0x2029: script += u"\\u2029"; break;
            case 0: script += u"\\x00"; break;
            default: script += c;
        }
    }
}

QString ToQString(const std::u16string& script) {
    return QString(reinterpret_cast<const QChar*>(script.data()), static_cast<qsizetype>(script.size()));
}

}  // namespace

QStringList DocumentWriteScripts(std::string_view html, quint64 generation) {
    const std::u16string text = charset::Gb18030ToUtf16(html);
    const std::u16string mark = u"self.bbcolourDocument";
    const std::u16string number = QString::number(generation).toStdU16String();
    QStringList scripts;
    std::size_t start = 0;
    do {
        // The first piece ends after a tag's ">" (never inside a surrogate
        // pair); the second is the rest. More pieces would cost a layout of
        // the whole page so far each.
        std::size_t end = start == 0 && 2 * kFirstPiece < text.size() ? text.find(u'>', kFirstPiece) : std::u16string::npos;
        end = end == std::u16string::npos ? text.size() : end + 1;
        const bool first = start == 0, last = end == text.size();
        std::u16string script;
        script.reserve(end - start + (end - start) / 8 + 96);
        // The first piece opens the document and marks it with its
        // generation; the rest is written only into a document that still
        // bears that mark, so a piece of an older document never lands in
        // a newer one (or in a fresh page after a renderer died).
        script += first ? mark + u"=" + number + u";document.open();" : u"if(" + mark + u"===" + number + u"){";
        script += u"document.write(\"";
        AppendQuoted(script, std::u16string_view(text).substr(start, end - start));
        script += u"\");";
        if (last) script += u"document.close();";
        if (!first) script += u"}";
        scripts += ToQString(script);
        start = end;
    } while (start < text.size());
    return scripts;
}

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    // The script for a large document is made while the window paints the
    // key that caused it: on two cores the window's thread goes first.
    builder_.setMaxThreadCount(1);
    builder_.setThreadPriority(QThread::IdlePriority);
    // Until the engine is attached the control shows what the blank page
    // would: white.
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, Qt::white);
    setPalette(blank);
    collectTimer_.setSingleShot(true);
    collectTimer_.setInterval(kCollectPauseMs);
    connect(&collectTimer_, &QTimer::timeout, this, &PreviewView::Collect);
    firstScreen_.setSingleShot(true);
    firstScreen_.setInterval(kFirstScreenWaitMs);
    connect(&firstScreen_, &QTimer::timeout, this, &PreviewView::FirstScreenShown);
    cover_ = new FrameCover(this);
    coverCheck_.setInterval(kCoverCheckMs);
    connect(&coverCheck_, &QTimer::timeout, this, [this] {
        if (state_ == State::Writing && cover_->isVisible() && !FrameCover::ShowsSomething(engine_)) return;
        coverCheck_.stop();
        if (state_ == State::Writing && firstScreen_.isActive()) {
            firstScreen_.stop();
            FirstScreenShown();
        }
    });
    connect(&build_, &QFutureWatcher<QStringList>::finished, this, [this] {
        waiting_ = build_.result();
        BuildNext();
        Advance();
    });
}

PreviewView::~PreviewView() {
    // The page must go before the profile it belongs to.
    if (engine_) delete engine_->page();
}

void PreviewView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Starting the web engine takes longer than everything else before the
    // window is shown, so it starts once the window has been painted.
    if (!engine_ && !attachPending_) {
        attachPending_ = true;
        QTimer::singleShot(0, this, &PreviewView::Attach);
    }
}

void PreviewView::Attach() {
    if (engine_) return;
    // A profile without a storage name is off the record: no cache, cookies
    // or storage on disk.
    auto* profile = new QWebEngineProfile(this);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new BlockAllRequests(profile));

    engine_ = new QWebEngineView(this);
    auto* page = new PreviewPage(profile, engine_);
    QWebEngineSettings* settings = page->settings();
    // The page's own scripts never run; the program's write runs in a world
    // of its own, which this setting does not cover.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    engine_->setPage(page);
    engine_->setContextMenuPolicy(Qt::NoContextMenu);  // no Back, Reload or View Source
    engine_->setZoomFactor(1.0);
    engine_->setGeometry(rect());
    setFocusProxy(engine_);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        page->history()->clear();  // one document at a time: no history piling up
        BlankLoaded(ok);
    });
    // A renderer that dies takes the document and any running write with
    // it: start again from the blank page and write the newest document.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        // The newest document sent, whether written to the end or not, is
        // written again, whole, unless a newer one waits.
        if (!waiting_ && !writing_.isEmpty()) waiting_ = std::move(writing_);
        writing_.clear();
        firstScreen_.stop();
        coverCheck_.stop();
        cover_->Drop();
        ++runs_;  // answers and waits of the dead renderer's scripts are void
        state_ = State::Starting;
        writtenSinceBlank_ = writtenSinceCollection_ = 0;
        page->load(QUrl("about:blank"));
    });
    state_ = State::Starting;
    engine_->load(QUrl("about:blank"));
    engine_->show();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engine_) engine_->setGeometry(rect());
    cover_->Drop();  // a frame of the old size no longer fits
}

void PreviewView::ReplaceDocument(std::string html) {
    nextHtml_ = std::move(html);
    BuildNext();
    Advance();
}

void PreviewView::BuildNext() {
    if (build_.isRunning() || !nextHtml_) return;
    // Decoding and quoting a large document takes a while: off the window's thread.
    build_.setFuture(QtConcurrent::run(&builder_, [html = *std::exchange(nextHtml_, std::nullopt), generation = ++generation_] {
        return DocumentWriteScripts(html, generation);
    }));
}

void PreviewView::Advance() {
    if (state_ == State::Idle && DocumentComing()) {
        if (writtenSinceBlank_ < kFreshPageAfter) {
            state_ = State::Blank;  // small documents so far: written into the page as it is
        } else {
            // The blank document loads while the script is still being
            // made; the frame shown stays above it until the next first
            // screen has been painted.
            state_ = State::Blanking;
            writtenSinceBlank_ = 0;
            cover_->Hold(engine_->grab());
            engine_->load(QUrl("about:blank"));
            return;
        }
    }
    if (state_ == State::Blank && waiting_) {
        writing_ = *std::exchange(waiting_, std::nullopt);
        written_ = 0;
        WriteNextPiece();
    }
}

void PreviewView::WriteNextPiece() {
    if (written_ == writing_.size()) {
        Written();
        return;
    }
    if (written_ > 0 && waiting_) {
        // A newer document is ready: the rest of this one would only delay
        // it. The newer one opens the document afresh.
        writing_.clear();
        state_ = State::Blank;
        Advance();
        return;
    }
    const QString& piece = writing_[written_++];
    writtenSinceBlank_ += piece.size();
    writtenSinceCollection_ += piece.size();
    const bool awaitFrame = written_ == 1 && (writing_.size() > 1 || cover_->isVisible());
    Run(piece, State::Writing, awaitFrame ? &PreviewView::AwaitFirstScreen : &PreviewView::WriteNextPiece);
}

void PreviewView::AwaitFirstScreen() {
    // The page paints the first piece at its next frame, unless the rest
    // is written first: then nothing shows until all of it is laid out.
    // So the rest waits for the view's next frame (a paint of the widget
    // the engine draws into), or a short while; so does dropping a held
    // frame.
    state_ = State::Writing;
    if (cover_->isVisible()) coverCheck_.start();
    else if (QWidget* content = engine_->focusProxy()) content->installEventFilter(this);
    firstScreen_.start();
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && firstScreen_.isActive() && !coverCheck_.isActive() && engine_ &&
        watched == engine_->focusProxy()) {
        firstScreen_.stop();
        // Once this frame is on the screen; not if the renderer died meanwhile.
        QTimer::singleShot(0, this, [this, run = runs_] {
            if (state_ == State::Writing && run == runs_) FirstScreenShown();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewView::FirstScreenShown() {
    coverCheck_.stop();
    cover_->Drop();
    state_ = State::Idle;  // nothing runs in the page meanwhile
    WriteNextPiece();
}

void PreviewView::Run(const QString& script, State running, void (PreviewView::*then)()) {
    state_ = running;
    const quint64 run = ++runs_;
    engine_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                   [self = QPointer<PreviewView>(this), running, run, then](const QVariant&) {
                                       // A script lost with its renderer may still answer late.
                                       if (!self || self->state_ != running || run != self->runs_) return;
                                       self->state_ = State::Idle;
                                       (self.data()->*then)();
                                   });
}

void PreviewView::Written() {
    Finished();
    CollectIfIdle();
}

void PreviewView::BlankLoaded(bool ok) {
    if (state_ == State::Starting) {
        if (!ok) return;
        state_ = State::Idle;
        Finished();  // the blank start page counts as the first document
        return;
    }
    if (state_ != State::Blanking) return;
    if (!ok && ++blankRetries_ < 3) {
        // Another navigation got in the way (the page refuses it): blank again.
        engine_->load(QUrl("about:blank"));
        return;
    }
    blankRetries_ = 0;
    state_ = State::Blank;
    Advance();
}

void PreviewView::CollectIfIdle() {
    if (state_ != State::Idle || DocumentComing() || writtenSinceCollection_ < kCollectAfter) return;
    if (!collectTimer_.isActive()) collectTimer_.start();
}

void PreviewView::Collect() {
    if (state_ != State::Idle || DocumentComing()) return;  // typing goes on: later
    // The strings of large writes stay in the page's script heap until its
    // collector runs, which it seldom does on its own without scripts, and
    // then in the middle of a later write. Collected in a pause of typing;
    // a document that comes meanwhile waits for it.
    writtenSinceCollection_ = 0;
    Run(QStringLiteral("typeof gc === 'function' && gc()"), State::Collecting, &PreviewView::Advance);
}

bool PreviewView::Busy() const {
    return state_ != State::Idle || DocumentComing() || collectTimer_.isActive();
}

bool PreviewView::DocumentComing() const {
    return waiting_ || nextHtml_ || build_.isRunning();
}

void PreviewView::Finished() {
    ++loaded_;
    Advance();
}

}  // namespace bbcolour::desktop
