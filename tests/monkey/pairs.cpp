// A pair's indices change only by a command that pairs: the automatic pairing, a pick on the
// Diagram, indices typed for a pair. Any other command that keeps a pair keeps its measured
// angle and its own indices (a new list re-pairs by indices, Exchange by the nearest line:
// only the calculated angle follows), or drops it.
#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QTableWidget>
#include <algorithm>
#include <map>
#include <tuple>

#include "diagram_window.h"
#include "main_window.h"
#include "monkey.h"
#include "windows.h"
#include "working_data.h"

namespace torvan::monkey {
namespace {

// Notes a mouse release on the Diagram's picture: a pick or an unpick (or a zoom).
class ReleaseWatch final : public QObject {
public:
    ReleaseWatch(QObject* parent, bool* flag) : QObject(parent), flag_(flag) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) *flag_ = true;
        return false;
    }

private:
    bool* flag_;
};

using PairKey = std::tuple<float, int, int, int>;  // measured angle, h, k, l

std::map<PairKey, int> pair_keys(const TSelection& s) {
    std::map<PairKey, int> keys;
    for (int i = 1; i <= std::clamp(s.sel_count, 0, kMaxSelected); ++i)
        ++keys[{s.sel_obs_2theta[i], s.sel_h[i], s.sel_k[i], s.sel_l[i]}];
    return keys;
}

}  // namespace

void watch_pairing(CommandWatch& watch) {
    bool* paired = &watch.paired;
    if (auto* b = form1->findChild<QAbstractButton*>("Color95Button9"))
        QObject::connect(b, &QAbstractButton::clicked, form1, [paired] { *paired = true; });
    // The program refills the list of pairs with its signals blocked: a change seen is the user's.
    QObject::connect(form1->page3.StringGrid3, &QTableWidget::itemChanged, form1, [paired](QTableWidgetItem* it) {
        if (it->column() == 1) *paired = true;
    });
    if (form6) form6->ui.Image1->installEventFilter(new ReleaseWatch(form6->ui.Image1, paired));
}

std::vector<Failure> check_pair_indices(const TSelection& before, bool paired) {
    if (paired) return {};
    std::map<PairKey, int> had = pair_keys(before);
    for (int i = 1; i <= std::clamp(selection.sel_count, 0, kMaxSelected); ++i) {
        const PairKey key{selection.sel_obs_2theta[i], selection.sel_h[i], selection.sel_k[i], selection.sel_l[i]};
        if (had[key]-- > 0) continue;
        // The pair it was, when its measured angle is still there.
        std::string was = "no pair measured there before";
        for (int j = 1; j <= std::clamp(before.sel_count, 0, kMaxSelected); ++j)
            if (before.sel_obs_2theta[j] == selection.sel_obs_2theta[i])
                was = "before " + std::to_string(before.sel_h[j]) + " " + std::to_string(before.sel_k[j]) + " " +
                      std::to_string(before.sel_l[j]);
        return {{"pair indices changed by a command that does not pair",
                 "pair " + std::to_string(i) + " measured at " + std::to_string(selection.sel_obs_2theta[i]) + " is " +
                     std::to_string(selection.sel_h[i]) + " " + std::to_string(selection.sel_k[i]) + " " +
                     std::to_string(selection.sel_l[i]) + ", " + was}};
    }
    return {};
}

}  // namespace torvan::monkey
