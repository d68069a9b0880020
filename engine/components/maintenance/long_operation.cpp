#include "engine/components/maintenance/long_operation.hpp"

#include <cmath>

#include "engine/components/database.hpp"
#include "engine/components/table.hpp"
#include "engine/components/user_interface.hpp"
#include "platform/base/scope.hpp"

namespace kes {

void TKESLongOperation::Run(const std::function<void(const TKESProgressReport&)>& work) const {
    const auto finish = [this] {
        if (After) After();
    };
    if (Before) Before();
    {
        const platform::TScopeFail finishAnyway(finish);
        const std::unique_ptr<TKESProgress> dialog =
            Before || Silent ? std::make_unique<TKESProgress>() : UserInterface().BeginProgress(WaitText, ShowAtOnce);
        work(OnProgress ? OnProgress : [&](int percentDone) { return dialog->Update(percentDone); });
    }
    finish();
}

bool IsSilent(const TKESTable& table) {
    return table.Temporary() || table.Database()->SilentMode;
}

int PercentDone(std::int64_t done, std::int64_t total, int min, int max) {
    // The total is wrong in a damaged table, and when others change the table meanwhile.
    if (done >= total) return max;
    return min + static_cast<int>(std::lrint(static_cast<double>(done) * (max - min) / static_cast<double>(total)));
}

}  // namespace kes
