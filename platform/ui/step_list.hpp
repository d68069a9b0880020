#pragma once

#include <QListWidget>

namespace platform {

/// The steps of a job, one a line: those done are ticked, and the current one is bold behind an arrow.
class TStepList : public QListWidget {
public:
    /// As high as `visibleSteps` steps; a longer list scrolls.
    explicit TStepList(int visibleSteps);

    void AddStep(const QString& text);

    /// Makes step `index` the current one and all before it done. Past the last step, all are done.
    void SetCurrentStep(int index);
};

}  // namespace platform
