// The code box's text as the handlers read and write it, in GB18030 bytes.
// The box itself knows only Unicode; here the code that was set is kept, so
// that it comes back byte for byte (a lone CR or LF of a unit included)
// until the box is edited. After that the box's text is read with each line
// break as CR LF, as from any multi-line edit box.
#include <QObject>

#include "textbox/text_box.h"
#include "window/main_window.h"
#include "window/text_codec.h"

namespace bbcolour::desktop {

namespace {

constexpr auto kName = "bbcolour-set-code";

// The bytes last set, held by the box for as long as it is not edited.
class SetCode : public QObject {
public:
    explicit SetCode(TextBox* box) : QObject(box) {
        setObjectName(kName);
        // Any change of the box's text (typing, undo, a paste) ends the
        // round trip; SetText's own change comes before the bytes are kept.
        connect(box, &TextBox::spliced, this, [this] { holds_ = false; });
    }
    void Keep(const Text& bytes) {
        bytes_ = bytes;  // into the buffer the last code had: no new allocation per key
        holds_ = true;
    }
    const Text* Bytes() const { return holds_ ? &bytes_ : nullptr; }

private:
    Text bytes_;
    bool holds_ = false;
};

}  // namespace

Text GetControlText(const TextBox* box) {
    if (const auto* set = static_cast<const SetCode*>(box->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)))
        if (const Text* bytes = set->Bytes()) return *bytes;
    return UnicodeToText(box->toPlainText());
}

void SetControlText(TextBox* box, const Text& text) {
    auto* set = static_cast<SetCode*>(box->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    if (!set) set = new SetCode(box);
    box->SetText(TextToUnicode(text));
    set->Keep(text);
}

}  // namespace bbcolour::desktop
