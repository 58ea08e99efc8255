// Labels that show names and titles read from files or typed by the user: always plain text
// (a title "<b>x</b>" is shown as it stands), and a name wider than its label is elided in
// the middle with the whole text as the label's tooltip.
#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace torvan {

// Every label below `root` lays its text out as plain text.
void make_labels_plain(QWidget* root);

// Shows `text` in the label, plain. When it is wider than the label it is elided in the
// middle and the tooltip holds it whole; it is fitted again whenever the label is resized.
void show_fitted(QLabel* label, const QString& text);
// The same for a caption that holds a name (a file's, a sample's): only the name is elided, so
// the caption's own words and brackets stay whole.
void show_fitted(QLabel* label, const QString& before, const QString& name, const QString& after = {});

// The whole text a label was given by show_fitted (its own text otherwise).
QString full_text(const QLabel* label);

// A tooltip that shows `text` as it stands, also when it looks like markup.
QString plain_tooltip(const QString& text);

}  // namespace torvan
