/*
 * Turns a widget into a help topic, and a topic into a help section name. help_topic_at climbs
 * from the widget to the nearest one that carries a "helpContext" property; a tab widget there
 * stands for the page it shows. topic_of_place then matches that widget's containers against
 * kPlaces by the window's object name, with the window's empty-container row as its fallback.
 * help_section maps the topic to a section, and unknown topics, 0 included, map to "contents".
 */
#include "help_topics.h"

#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace torvan {
namespace {

struct Place {
    const char* window;
    const char* container;  // empty: anywhere else in the window
    int topic;
};

// Per window, the nearest container listed decides; the window's empty row covers the rest.
constexpr Place kPlaces[] = {
    {"Tform1", "Panel10", kHelpZeroShift},
    {"Tform1", "TabSheet1", kHelpMeasuredReflections},
    {"Tform1", "TabSheet2", kHelpCell},
    {"Tform1", "TabSheet3", kHelpSelection},
    {"Tform1", "TabSheet4", kHelpRefinement},
    {"Tform1", "", kHelpMainWindow},  // the "Current values" and the two file panels
    {"Tform6", "", kHelpDiagramWindow},
    {"TForm7", "Panel2", kHelpPeakSearch},
    {"TForm7", "", kHelpPeakWindow},
    {"Tflilambda", "", kHelpLambdaMissing},
};

// Each level is tested against every row before climbing, so the nearest listed container wins.
// For example, a box on Tform1's TabSheet2 gives kHelpCell before the window's empty row is
// reached. A window with no row gives 0.
int topic_of_place(const QWidget* from) {
    const QString window = from->window()->objectName();
    // The climb stops at the window itself, so only containers inside it can match.
    for (const QWidget* w = from; w; w = w->isWindow() ? nullptr : w->parentWidget())
        for (const Place& p : kPlaces)
            if (window == p.window && *p.container && w->objectName() == p.container) return p.topic;
    for (const Place& p : kPlaces)
        if (window == p.window && !*p.container) return p.topic;
    return 0;
}

}  // namespace

QString help_section(int topic) {
    switch (topic) {
    case kHelpZeroShift: return "zero-shift";
    case kHelpMainWindow: return "main-window";
    case kHelpMeasuredReflections: return "measured-reflections";
    case kHelpSelection: return "selection";
    case kHelpPeakWindow: return "peak-window";
    case kHelpPeakSearch: return "peak-search";
    case kHelpCell: return "cell";
    case kHelpDiagramWindow: return "diagram-window";
    case kHelpRefinement: return "refinement";
    case kHelpLambdaMissing: return "lambda-missing";
    default: return "contents";
    }
}

// The widget itself counts; null when nothing up to its window has the property.
QWidget* help_context_holder(QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property("helpContext").isValid()) return w;
    return nullptr;
}

int help_topic_at(QWidget* w) {
    QWidget* holder = help_context_holder(w);
    if (!holder) return 0;
    // The page frame itself (its tabs) answers for the page it shows.
    if (const auto* pages = qobject_cast<QTabWidget*>(holder); pages && pages->currentWidget())
        return topic_of_place(pages->currentWidget());
    return topic_of_place(holder);
}

}  // namespace torvan
