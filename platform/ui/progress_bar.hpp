#pragma once

#include <cstdint>

#include <QProgressBar>

namespace platform {

/// A progress bar from 0 to 100 that takes amounts of any size.
class TProgressBar : public QProgressBar {
public:
    TProgressBar();

    /// Shows `done` as a share of `total`; an unknown total, 0, leaves the bar empty.
    void SetProgress(std::int64_t done, std::int64_t total);
};

}  // namespace platform
