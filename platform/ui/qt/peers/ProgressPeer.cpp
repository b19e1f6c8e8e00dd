// A progress bar: the control's value between its minimum and maximum, in fine steps.

#include "ui/Controls.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QProgressBar>

namespace win::ui::widgets {

namespace {

// The Qt bar always runs from 0 to this value, so a fractional share of any Min–Max range keeps
// its precision.
constexpr int kProgressSteps = 10000;

class ProgressPeer : public Peer {
public:
    ProgressPeer(ProgressBar& bar, QWidget* parent)
        : Peer(bar, new QProgressBar(parent)), bar_(bar) {
        auto* w = static_cast<QProgressBar*>(widget_.data());
        w->setRange(0, kProgressSteps);
        w->setTextVisible(false);
    }

protected:
    void show(Property property) override {
        if (property != Property::Value && property != Property::Range)
            return;
        // A span of zero or less shows an empty bar. With Min 0, Max 200 and Value 50, the share
        // is 0.25 and the bar is set to 2500; the added 0.5 rounds to the nearest step.
        const float span = bar_.Max() - bar_.Min();
        const float share = span > 0 ? (bar_.Value() - bar_.Min()) / span : 0;
        static_cast<QProgressBar*>(widget_.data())
            ->setValue(static_cast<int>(share * kProgressSteps + 0.5f));
    }

private:
    ProgressBar& bar_;
};

} // namespace

std::unique_ptr<ControlPeer> MakeProgressPeer(ProgressBar& bar, QWidget* parent) {
    return made<ProgressPeer>(bar, parent);
}

} // namespace win::ui::widgets
