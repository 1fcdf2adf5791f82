/*
 * Builds the fixed-size window: the constructor places each control at its layout rectangle, names
 * it, sets the tab order and centres the window. FitOuterSize runs on show, move and activation,
 * and sizes the client so that client plus the window manager's frame matches the layout's outer
 * size, then centres again. BindHotkey turns F1–F24 virtual-key codes into keysyms for the
 * backend, and each press reaches the label's Notify. The free functions move control text to and
 * from Text.
 */
#include "window/main_window.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShowEvent>

#include "hotkey/hotkey_backend.h"
#include "preview/preview_view.h"
#include "window/services.h"
#include "textbox/text_box.h"
#include "window/input_box.h"
#include "window/text_codec.h"

namespace bbcolour::desktop {

namespace {
template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, const char* name, layout::Rect bounds, Args&&... args) {
    // The extra arguments come before the parent, as in Qt's constructors (a caption, then the
    // parent), and the geometry is in the parent's coordinates.
    auto* w = new Widget(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(bounds.x, bounds.y, bounds.width, bounds.height);
    return w;
}
}  // namespace

QPoint CentredPosition(QSize screen) {
    // Example: a 1920 × 1080 screen with the 336 × 516 outer size gives (792, 282). A screen
    // smaller than the window gives negative coordinates.
    return {(screen.width() - kOuterWidth) / 2, (screen.height() - kOuterHeight) / 2};
}

MainWindow::MainWindow(RandomGenerator& generator, std::unique_ptr<HotkeyBackend> hotkey)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      generator_(generator),
      hotkey_(std::move(hotkey)) {
    setObjectName("MainWindow");
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setWindowIcon(QIcon(":/bbcolour/bbcolour-32.png"));
    // Only the size with no frame, until FitOuterSize learns the frame.
    setFixedSize(kBareClientWidth, kBareClientHeight);

    // Siblings are created back to front: each new one lies in front of the
    // ones before it.
    auto* inputGroup =
        Place<QGroupBox>(this, "分组框1", layout::kInputGroup, QString::fromUtf8(layout::kInputCaption));
    input_ = Place<desktop::InputBox>(inputGroup, "编辑框1", layout::kInputBox);
    input_->setAccessibleName(inputGroup->title());
    auto* codeGroup = Place<QGroupBox>(this, "分组框2", layout::kCodeGroup, QString::fromUtf8(layout::kCodeCaption));
    code_ = Place<TextBox>(this, "编辑框2", layout::kCodeBox);
    // A sibling over its group box, not a child: it takes the group's name.
    code_->setAccessibleName(codeGroup->title());
    hotkeyLabel_ = Place<NotificationLabel>(this, "标签1", layout::kHotkeyLabel);
    auto* previewGroup =
        Place<QGroupBox>(this, "分组框3", layout::kPreviewGroup, QString::fromUtf8(layout::kPreviewCaption));
    browser_ = Place<PreviewView>(previewGroup, "超文本浏览框1", layout::kPreview);
    Place<QLabel>(this, "标签2", layout::kCreditLabel, QString::fromUtf8(layout::kCreditText));

    // The preview takes focus from both tab and click, so it can be the third stop in the tab
    // order.
    browser_->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(input_, code_);
    setTabOrder(code_, browser_);
    input_->setFocus();

    if (QScreen* screen = QGuiApplication::primaryScreen()) move(CentredPosition(screen->size()));
}

void NotificationLabel::Notify(int id, int zero) {
    // Pending input is delivered before notified is emitted; swapping the two would let a copy
    // miss keys typed just before the hotkey.
    DeliverPendingInput();
    emit notified(id, zero);
}

MainWindow::~MainWindow() = default;

int MainWindow::BindHotkey(QWidget*, NotificationLabel* label, int modifiers, int virtualKey) {
    notifiedLabel_ = label;  // remembered even when the hotkey is refused
    // 112 to 135 are F1 to F24; any modifier, any other key or a missing backend is refused.
    const bool isFunctionKey = virtualKey >= 112 && virtualKey <= 135;
    if (!hotkey_ || modifiers != 0 || !isFunctionKey) return 0;
    // Example: F5 = 116 gives 0xFFBE + 4 = 0xFFC2.
    const unsigned keysym = 0xFFBEu + static_cast<unsigned>(virtualKey - 112);  // XK_F1 onwards
    const int id = nextHotkeyId_;
    // The callback reads notifiedLabel_ when the key is pressed, so after a later BindHotkey call,
    // earlier hotkeys also notify the newer label.
    const bool bound = hotkey_->Register(keysym, [this, id] {
        if (notifiedLabel_) notifiedLabel_->Notify(id, 0);
    });
    if (!bound) return 0;
    // The identifier advances only after a successful registration, so refused keys use none up;
    // the first is 33001.
    ++nextHotkeyId_;
    return id;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitOuterSize();
}

bool MainWindow::event(QEvent* event) {
    // The window manager reports its frame some time after mapping; each
    // move or resize may carry new frame extents.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) FitOuterSize();
    return handled;
}

void MainWindow::FitOuterSize() {
    // QSize::isEmpty is true when either side is zero or less, so a frame that is reported only in
    // part still counts as none.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = frame.isEmpty() ? QSize(kBareClientWidth, kBareClientHeight)
                                         : QSize(kOuterWidth, kOuterHeight) - frame;
    // The early return ends the loop in which move raises a Move event that calls FitOuterSize
    // again.
    if (client == size()) return;
    setFixedSize(client);
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(CentredPosition(screen->size()));
}

// The raw text: toPlainText would turn a typed no-break space into a space.
Text GetControlText(const QPlainTextEdit* box) { return UnicodeToText(box->document()->toRawText()); }

// Qt's setPlainText also clears the undo history, and through InputBox's textChanged handler it
// raises contentChanged.
void SetControlText(QPlainTextEdit* box, const Text& text) { box->setPlainText(TextToUnicode(text)); }

// Under Qt, the widget itself serves as the window handle.
QWidget* GetWindowHandle(QWidget* control) { return control; }

}  // namespace bbcolour::desktop
