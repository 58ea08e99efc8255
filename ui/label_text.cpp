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

void fit(QLabel* label) {
    // A text set since by setText replaces the one given to show_fitted.
    if (label->text() != label->property(kShown).toString()) label->setProperty(kFullText, label->text());
    const QString text = label->property(kFullText).toString();
    const int room = label->contentsRect().width() - 2 * label->margin();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, room));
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

void show_fitted(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    if (!label->property(kFullText).isValid()) {
        label->setProperty(kOwnTip, label->toolTip());
        label->installEventFilter(new Refit(label));
    }
    label->setProperty(kFullText, text);
    label->setProperty(kShown, text);
    label->setText(text);
    fit(label);
}

QString full_text(const QLabel* label) {
    const QVariant v = label->property(kFullText);
    return v.isValid() && label->text() == label->property(kShown).toString() ? v.toString() : label->text();
}

QString plain_tooltip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

}  // namespace torvan
