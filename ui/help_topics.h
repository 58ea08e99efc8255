// The topics of the help document, one section each, and the topic the help key opens where
// it is pressed.
#pragma once
#include <QString>

class QWidget;

namespace torvan {

// The numbers Services::help takes.
enum HelpTopic : int {
    kHelpContents = 1,
    kHelpZeroShift = 2,
    kHelpMainWindow = 3,
    kHelpMeasuredReflections = 4,
    kHelpSelection = 5,
    kHelpPeakWindow = 6,
    kHelpPeakSearch = 7,
    kHelpCell = 8,
    kHelpDiagramWindow = 9,
    kHelpRefinement = 10,
    kHelpLambdaMissing = 11,
};

// The section (anchor) of the help document for a topic; any other number: the contents.
QString help_section(int topic);

// The control that answers the help key pressed on `w`: w itself or its nearest container,
// within its window, that has a help context; nullptr when none has one.
QWidget* help_context_holder(QWidget* w);

// The topic the help key opens on `w`, or 0 when no help context answers there. A window's
// context numbers do not tell its pages and panels apart, so the place of the answering
// control decides.
int help_topic_at(QWidget* w);

}  // namespace torvan
