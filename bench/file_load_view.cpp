// The floor of the preview benchmark: a web view of the preview's size and
// settings, shown at X,Y, that loads each file named on a line of its
// standard input and prints "loaded" when the load has finished. Prints the
// pid of its renderer first (and again whenever it changes).
//   file_load_view X Y
#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "preview/preview_view.h"

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    bbcolour::desktop::PrepareWebEngine();  // the program's engine flags
    QApplication app(argc, argv);
    QWebEngineView view;
    auto* profile = new QWebEngineProfile(&view);  // off the record, like the preview's
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setSpellCheckEnabled(false);
    auto* page = new QWebEnginePage(profile, &view);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view.setPage(page);
    view.setZoomFactor(1.0);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setAttribute(Qt::WA_ShowWithoutActivating);  // the window keeps the keyboard
    view.setGeometry(argc > 2 ? std::atoi(argv[1]) : 0, argc > 2 ? std::atoi(argv[2]) : 0, 296, 152);
    view.show();
    qint64 pid = 0;
    auto report = [&] {
        if (page->renderProcessPid() != pid && page->renderProcessPid() > 0)
            std::printf("pid %lld\n", static_cast<long long>(pid = page->renderProcessPid()));
    };
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
        report();
        std::printf(ok ? "loaded\n" : "failed\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[4096];
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) return QApplication::quit();
        line[n] = 0;
        for (const QString& path : QString::fromUtf8(line).split('\n', Qt::SkipEmptyParts))
            view.load(path == "blank" ? QUrl("about:blank") : QUrl::fromLocalFile(path));
    });
    view.load(QUrl("about:blank"));
    const int status = app.exec();
    delete page;
    return status;
}
