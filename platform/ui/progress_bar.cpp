#include "platform/ui/progress_bar.hpp"

#include <algorithm>

namespace platform {

TProgressBar::TProgressBar() {
    setValue(0);
}

void TProgressBar::SetProgress(std::int64_t done, std::int64_t total) {
    setValue(total > 0 ? static_cast<int>(std::min(done, total) * maximum() / total) : 0);
}

}  // namespace platform
