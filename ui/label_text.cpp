#include "label_text.h"

#include <QEvent>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <QVariant>

namespace torvan {
namespace {

constexpr const char* kFullText = "torvan_full_text";
constexpr const char* kOwnTip = "torvan_own_tooltip";
constexpr const char* kShown = "torvan_shown_text";
constexpr const char* kNameAt = "torvan_name_at";          // where the name starts in a caption
constexpr const char* kNameLength = "torvan_name_length";  // and its length

// The caption with its name elided in the middle to fit `room`: the words around the name stay
// whole, and the name keeps at least the ellipsis.
QString elide_name(const QFontMetrics& fm, const QString& text, qsizetype at, qsizetype length, int room) {
    if (fm.horizontalAdvance(text) <= room) return text;
    const QString before = text.left(at);
    const QString name = text.mid(at, length);
    const QString after = text.mid(at + length);
    // The pieces measured apart may come out a pixel narrower than joined.
    for (int name_room = room - fm.horizontalAdvance(before + after);; --name_room) {
        QString cut = fm.elidedText(name, Qt::ElideMiddle, std::max(0, name_room));
        if (cut.isEmpty()) cut = QString(QChar(0x2026));
        const QString shown = before + cut + after;
        if (name_room <= 0 || fm.horizontalAdvance(shown) <= room) return shown;
    }
}

void fit(QLabel* label) {
    // A text set since by setText replaces the one given to show_fitted.
    if (label->text() != label->property(kShown).toString()) {
        label->setProperty(kFullText, label->text());
        label->setProperty(kNameAt, QVariant());
    }
    const QString text = label->property(kFullText).toString();
    const int room = std::max(0, label->contentsRect().width() - 2 * label->margin());
    const QVariant at = label->property(kNameAt);
    const QString shown = at.isValid()
                              ? elide_name(label->fontMetrics(), text, at.toLongLong(),
                                           label->property(kNameLength).toLongLong(), room)
                              : label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    label->setProperty(kShown, shown);
    label->setToolTip(shown == text ? label->property(kOwnTip).toString() : plain_tooltip(text));
}

// Fits the labels again when their width changes (a caption placed after its text is set).
class Refit final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            if (auto* l = qobject_cast<QLabel*>(o)) fit(l);
        return false;
    }
};

}  // namespace

void make_labels_plain(QWidget* root) {
    for (QLabel* l : root->findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
    if (auto* l = qobject_cast<QLabel*>(root)) l->setTextFormat(Qt::PlainText);
}

namespace {

// Shows `text` with the name at `name_at` (none: the whole text elides) and fits it.
void show_and_fit(QLabel* label, const QString& text, const QVariant& name_at, qsizetype name_length) {
    label->setTextFormat(Qt::PlainText);
    if (!label->property(kFullText).isValid()) {
        label->setProperty(kOwnTip, label->toolTip());
        label->installEventFilter(new Refit(label));
    }
    label->setProperty(kFullText, text);
    label->setProperty(kNameAt, name_at);
    label->setProperty(kNameLength, QVariant::fromValue(name_length));
    label->setProperty(kShown, text);
    label->setText(text);
    fit(label);
}

}  // namespace

void show_fitted(QLabel* label, const QString& text) { show_and_fit(label, text, QVariant(), 0); }

void show_fitted(QLabel* label, const QString& before, const QString& name, const QString& after) {
    if (name.isEmpty())
        show_fitted(label, before + after);  // no name to give up room: the words elide as any text
    else
        show_and_fit(label, before + name + after, QVariant::fromValue(before.size()), name.size());
}

QString full_text(const QLabel* label) {
    const QVariant v = label->property(kFullText);
    return v.isValid() && label->text() == label->property(kShown).toString() ? v.toString() : label->text();
}

QString plain_tooltip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

}  // namespace torvan
